// The shipped template: the template window offers it, a new project made from it is set
// up by its design-time script, and the project runs in the run-time at once: its "Main"
// puts a menu on the run-time window, and the menu's item runs its function.
#include "tests/ide/IdeFixture.h"

#include "docmodel/TMapMenus.h"
#include "ide/UTemplForm.h"
#include "platform/runlink/RunLink.h"
#include "runtime/RunSession.h"
#include "runtime/RunWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

class PickTheTemplate final : public TemplateChooser {
public:
    explicit PickTheTemplate(QString path) : path_(std::move(path)) {}
    std::optional<QString> ChooseTemplate() override { return path_; }
    bool HasTemplates() const override { return true; }

private:
    QString path_;
};

QAction *actionNamed(const QList<QAction *> &actions, const QString &text)
{
    for (QAction *action : actions)
        if (action->text() == text) return action;
    return nullptr;
}

} // namespace

using TemplateTest = IdeFixture;

TEST_F(TemplateTest, ANewProjectFromTheShippedTemplateRunsAndItsMenuRunsItsFunction)
{
    const TQPTemplatesList offered = TQPTemplatesList::Scan(QStringLiteral(QP_TEMPLATES_DIR));
    ASSERT_EQ(offered.Count(), 1);
    EXPECT_EQ(offered.Items(0)->caption, QStringLiteral("Приложение XUM"));
    EXPECT_FALSE(offered.Items(0)->icon.isNull());
    ASSERT_TRUE(QFile::copy(offered.Items(0)->path, QDir(scripts()).filePath(QStringLiteral("xumap.vmd"))));

    PickTheTemplate chooser(offered.Items(0)->path);
    Environment::instance().setTemplates(&chooser);
    main->NewProjectClick();
    Environment::instance().setTemplates(nullptr);
    EXPECT_EQ(main->pipeline()->runtimeClass(), CLSID_KivRuntime);
    EXPECT_EQ(document()->values()->GetValue(TMapDocument::DocType), "xumap");
    TMapFunctions *functions = document()->scriptData()->Functions();
    ASSERT_GE(functions->IndexOfName("Main"), 0);
    ASSERT_GE(functions->IndexOfName("Hello"), 0);
    const QString project = path(QStringLiteral("project.vmd"));
    ASSERT_EQ(document()->SaveToFile(project), TMapDocument::SaveOk);

    std::vector<std::string> errors, traced;
    RunSession run(RunReports{[&](const std::string &d, int, const std::string &) { errors.push_back(d); },
                              [&](const std::string &f, int) { traced.push_back(f); }, nullptr},
                   0);
    ASSERT_TRUE(run.open(project));
    run.run();
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    QAction *map = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (map = actionNamed(run.window().menuBar()->actions(), "Карта")); }, 5000));
    ASSERT_TRUE(map && map->menu());
    QAction *hello = actionNamed(map->menu()->actions(), QStringLiteral("Приветствие"));
    ASSERT_TRUE(hello);
    EXPECT_EQ(std::count(traced.begin(), traced.end(), "Hello"), 0);
    hello->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::count(traced.begin(), traced.end(), "Hello") > 0; }, 5000));
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);

    // The project reopens as its type: the template is found by its DocType.
    EXPECT_TRUE(main->pipeline()->RunPipeline(project, QString()));
    EXPECT_EQ(main->pipeline()->runtimeClass(), CLSID_KivRuntime);
}
