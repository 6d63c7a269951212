// Windows that open over others: centred on the window they belong to, inside the screen's
// available area, clear of that window's menu bar.
#include "platform/vcl/FormPosition.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using vcl::CentredOn;

TEST(FormPosition, CentredOnTheOwnerInsideTheScreen)
{
    const QRect screen(0, 24, 1366, 720);
    // Centred on the owner; an owner at the top or at an edge moves the window inside.
    EXPECT_EQ(CentredOn(QRect(100, 100, 600, 400), QSize(200, 100), screen, 100), QRect(300, 250, 200, 100));
    EXPECT_EQ(CentredOn(QRect(0, 0, 100, 140), QSize(200, 100), screen, 0), QRect(0, 24, 200, 100));
    EXPECT_EQ(CentredOn(QRect(1300, 700, 66, 120), QSize(200, 100), screen, 700), QRect(1166, 644, 200, 100));
    // Over a strip lower than the window, it goes to the middle of the screen's height.
    EXPECT_EQ(CentredOn(QRect(0, 24, 1366, 60), QSize(200, 100), screen, 24), QRect(583, 334, 200, 100));
    // So it does over a strip of menus and tools higher than the window, whose menu bar it
    // would cover; below the menu bar there is room in a taller owner.
    EXPECT_EQ(CentredOn(QRect(0, 24, 1366, 145), QSize(480, 100), screen, 48), QRect(443, 334, 480, 100));
    EXPECT_EQ(CentredOn(QRect(0, 24, 1366, 400), QSize(480, 100), screen, 48), QRect(443, 174, 480, 100));
}

namespace {

// An owner at a known place on the screen, and a dialog opened with the centring installed.
class DialogCentring : public ::testing::Test {
protected:
    DialogCentring() { qApp->installEventFilter(&centring); }
    ~DialogCentring() override { qApp->removeEventFilter(&centring); }

    QRect screen() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // Where a 300 x 100 dialog opens, with that parent (none: the active window's).
    QRect opened(QWidget *parent)
    {
        QDialog dialog(parent);
        dialog.resize(300, 100);
        dialog.move(0, 0);
        dialog.show();
        return dialog.frameGeometry();
    }

    vcl::DialogCentring centring;
};

} // namespace

TEST_F(DialogCentring, ADialogOpensCentredOnTheWindowItBelongsTo)
{
    QWidget owner;
    owner.setGeometry(screen().left() + 100, screen().top() + 100, 600, 400);
    owner.show();
    QApplication::setActiveWindow(&owner);
    EXPECT_EQ(opened(nullptr).center(), owner.frameGeometry().center()) << "a dialog without parent";
    QWidget other;
    other.setGeometry(screen().left() + 50, screen().top() + 60, 400, 300);
    other.show();
    EXPECT_EQ(opened(&other).center(), other.frameGeometry().center()) << "a dialog with its parent";
}

TEST_F(DialogCentring, NeverOverTheMenuBarOfAStripMainWindow)
{
    QMainWindow main;
    main.menuBar()->addMenu(QStringLiteral("Файл"));
    main.setGeometry(screen().left(), screen().top(), screen().width(), 120);
    main.show();
    QApplication::setActiveWindow(&main);
    const QRect box = opened(nullptr);
    EXPECT_EQ(box.center().x(), main.frameGeometry().center().x());
    EXPECT_EQ(box.center().y(), screen().center().y());
    EXPECT_GE(box.top(), main.menuBar()->mapToGlobal(QPoint(0, main.menuBar()->height())).y());
}

// Whatever the dialog's class and however it was made, it opens on the window it belongs to:
// its parent's window, the active window, or the main form when no window is active; a
// popup menu that has closed by then gives way to the window it popped up from. It is kept
// above that window.
TEST_F(DialogCentring, EveryDialogWindowOpensOnTheWindowItBelongsTo)
{
    QWidget mainForm;
    mainForm.setGeometry(screen().left() + 40, screen().top() + 30, 700, 500);
    mainForm.show();
    QWidget tool(nullptr, Qt::Tool);
    tool.setGeometry(screen().right() - 260, screen().top() + 200, 200, 400);
    tool.show();
    QMenu menu(&tool);
    menu.addAction(QStringLiteral("Добавить параметр"));
    menu.popup(tool.geometry().center());
    menu.hide();
    vcl::SetMainForm(&mainForm);

    enum class Kind { QDialogClass, PlainDialogWindow };
    struct Case {
        const char *what;
        Kind kind;
        QWidget *parent;
        QWidget *active;
        const QWidget *owner;
    } cases[] = {
        {"no parent, no active window", Kind::QDialogClass, nullptr, nullptr, &mainForm},
        {"plain dialog window, no parent, no active window", Kind::PlainDialogWindow, nullptr, nullptr, &mainForm},
        {"plain dialog window, active tool window", Kind::PlainDialogWindow, nullptr, &tool, &tool},
        {"parent a closed popup menu", Kind::QDialogClass, &menu, nullptr, &tool},
    };
    for (const Case &c : cases) {
        QApplication::setActiveWindow(c.active);
        std::unique_ptr<QWidget> dialog = c.kind == Kind::QDialogClass
                                              ? std::make_unique<QDialog>(c.parent)
                                              : std::make_unique<QWidget>(c.parent, Qt::Dialog);
        dialog->resize(300, 100);
        dialog->move(0, 0);
        dialog->show();
        EXPECT_EQ(dialog->frameGeometry().center(), c.owner->frameGeometry().center()) << c.what;
        // Kept above its owner by the window manager, even above a window that stays on top.
        EXPECT_EQ(dialog->windowHandle()->transientParent(), c.owner->windowHandle()) << c.what;
    }
    vcl::SetMainForm(nullptr);
}
