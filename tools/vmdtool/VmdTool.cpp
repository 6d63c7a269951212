// vmdtool: shows and rewrites document files.
//   vmdtool dump FILE          the header, the chunk tree and the model as opened
//   vmdtool roundtrip IN OUT   opens IN and saves it as OUT
#include "docmodel/DocMessages.h"
#include "docmodel/TMapDocument.h"
#include "tools/vmdtool/ChunkTree.h"
#include "tools/vmdtool/ModelSummary.h"
#include "platform/text/Cp1251.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <string>

namespace {

int usage()
{
    std::fputs("usage: vmdtool dump FILE\n"
               "       vmdtool roundtrip IN OUT\n",
               stderr);
    return 2;
}

// Messages of the model go to standard error.
void showOnStandardError(std::string_view text)
{
    std::fprintf(stderr, "%s\n", cp1251::toUtf8(text).c_str());
}

int dump(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray bytes = file.readAll();
    const std::string tree = DumpChunkTree(
        {reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size())});
    std::fputs(tree.c_str(), stdout);

    auto *doc = new TMapDocument;
    const int error = doc->Open(path);
    if (error == TMapDocument::LoadOk) std::fputs(SummarizeDocument(*doc).c_str(), stdout);
    doc->Release();
    return error == TMapDocument::LoadOk ? 0 : 1;
}

int roundtrip(const QString &in, const QString &out)
{
    auto *doc = new TMapDocument;
    int status = doc->Open(in) == TMapDocument::LoadOk ? 0 : 1;
    if (status == 0 && doc->SaveToFile(out) != TMapDocument::SaveOk) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        status = 1;
    }
    doc->Release();
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    ShowLoadErrors = 1;
    SetMessageSink(showOnStandardError);
    if (args.size() == 3 && args[1] == "dump") return dump(args[2]);
    if (args.size() == 4 && args[1] == "roundtrip") return roundtrip(args[2], args[3]);
    return usage();
}
