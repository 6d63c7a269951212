// The environment's windows for a test: the main window and the editor window, known to
// the environment as the program knows them, and a temporary folder with a "scripts"
// folder for design-time scripts. Documents for tests are written with the document model.
#pragma once

#include "docmodel/TMapDocument.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapScriptData.h"
#include "ide/DocTypePipeline.h"
#include "ide/Environment.h"
#include "ide/UMapForm.h"
#include "ide/UQuillpad.h"
#include "platform/text/Cp1251.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct TestFunction {
    std::string name;
    std::string params;
    std::string body;
};

// Writes a document with the given DocType and functions; true when written.
inline bool WriteDocument(const QString &path, const std::string &docType,
                          const std::vector<TestFunction> &functions, int language = 0)
{
    auto *document = new TMapDocument();
    document->values()->SetValue(TMapDocument::DocType, docType);
    TMapFunctions *list = document->scriptData()->Functions();
    list->setLanguage(language);
    for (const TestFunction &f : functions) {
        TMapFunction *function = list->get_Items(list->Add(f.name));
        function->Params = f.params;
        function->Body = f.body;
    }
    const bool ok = document->SaveToFile(path) == TMapDocument::SaveOk;
    document->Release();
    return ok;
}

class IdeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkdir(QStringLiteral("scripts"));
        main = std::make_unique<TQuillpad>();
        Environment::instance().main = main.get();
        editor = std::make_unique<TMapWin>(main->dialogs());
        Environment::instance().editor = editor.get();
        main->attachEditor(*editor);
        main->pipeline()->scriptsFolder = scripts();
    }
    void TearDown() override
    {
        editor.reset();
        main.reset();
        Environment::instance().setTemplates(nullptr);
        Environment::instance().setObjects(nullptr);
        Environment::instance().setInspector(nullptr);
    }

    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    QString scripts() const { return path(QStringLiteral("scripts")); }
    TMapDocument *document() const { return editor->document(); }

    QTemporaryDir dir;
    std::unique_ptr<TQuillpad> main;
    std::unique_ptr<TMapWin> editor;
};
