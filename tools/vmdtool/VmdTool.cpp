// vmdtool: shows and rewrites document files.
//   vmdtool dump FILE          the header, the chunk tree and the model as opened
//   vmdtool roundtrip IN OUT   opens IN and saves it as OUT
//   vmdtool render IN OUT.png [--page N] [--size WxH]
//                              paints a page (the current one by default) as the map view does
#include "docmodel/DocMessages.h"
#include "docmodel/TMapDocument.h"
#include "tools/vmdtool/ChunkTree.h"
#include "tools/vmdtool/ModelSummary.h"
#include "tools/vmdtool/PageRender.h"
#include "platform/text/Cp1251.h"
#include "platform/files/PendingTemporaries.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace {

int usage()
{
    std::fputs("usage: vmdtool dump FILE\n"
               "       vmdtool roundtrip IN OUT\n"
               "       vmdtool render IN OUT.png [--page N] [--size WxH]\n",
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
    QString reason;
    if (status == 0 && doc->SaveToFile(out, &reason) != TMapDocument::SaveOk) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(out), qPrintable(reason));
        status = 1;
    }
    doc->Release();
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // A save cut short by SIGTERM or SIGINT leaves nothing beside its target.
    files::removeTemporariesOnTermination();
    // Rendering draws text, which needs the GUI side of Qt; it runs without a display.
    const bool render = argc >= 2 && std::string_view(argv[1]) == "render";
    if (render && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (render) app = std::make_unique<QGuiApplication>(argc, argv);
    else app = std::make_unique<QCoreApplication>(argc, argv);
    const QStringList args = app->arguments();
    ShowLoadErrors = 1;
    SetMessageSink(showOnStandardError);
    if (render) return RenderPage(args.mid(2));
    if (args.size() == 3 && args[1] == "dump") return dump(args[2]);
    if (args.size() == 4 && args[1] == "roundtrip") return roundtrip(args[2], args[3]);
    return usage();
}
