// Documents for run-time tests, written with the document model, and a session whose
// reports are collected.
#pragma once

#include "docmodel/TMapDocument.h"
#include "docmodel/TMapFunctions.h"
#include "docmodel/TMapScriptData.h"
#include "platform/text/Cp1251.h"
#include "runtime/RunSession.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct FunctionText {
    std::string name;
    std::string params;
    std::string body; // CR LF between lines
};

inline bool WriteRunDocument(const QString &path, const std::vector<FunctionText> &functions, int language = 0,
                             const std::string &docType = {})
{
    auto *document = new TMapDocument();
    if (!docType.empty()) document->values()->SetValue(TMapDocument::DocType, docType);
    TMapFunctions *list = document->scriptData()->Functions();
    list->setLanguage(language);
    for (const FunctionText &f : functions) {
        TMapFunction *function = list->get_Items(list->Add(f.name));
        function->Params = f.params;
        function->Body = cp1251::fromUtf8(f.body); // tests write UTF-8
    }
    const bool ok = document->SaveToFile(path) == TMapDocument::SaveOk;
    document->Release();
    return ok;
}

struct Report {
    std::string description;
    int line;
    std::string function;
};

class RuntimeFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    // A session over a document of these functions, opened (not yet run).
    RunSession &open(const std::vector<FunctionText> &functions, int language = 0)
    {
        const QString file = path(QStringLiteral("app.vmd"));
        EXPECT_TRUE(WriteRunDocument(file, functions, language));
        session = std::make_unique<RunSession>(RunReports{
            [this](const std::string &d, int line, const std::string &f) { errors.push_back({d, line, f}); },
            [this](const std::string &f, int line) { traces.push_back({"", line, f}); },
            [this] { ++ended; }},
            0);
        EXPECT_TRUE(session->open(file));
        return *session;
    }

    QTemporaryDir dir;
    std::vector<Report> errors;
    std::vector<Report> traces;
    int ended = 0;
    std::unique_ptr<RunSession> session;
};
