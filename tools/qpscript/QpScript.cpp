// qpscript [--lang L] [--document DOC] [--save OUT] FILE...: adds each file's code to one
// Script Control in order, then runs "Main" when the code defines it. The language comes from
// the files' extension (".js" JScript, ".vbs" VBScript) unless --lang names it. Scripts reach
// the host object WScript and, with --document, the map document DOC ("-" for a new one) as
// Document; --save writes the document to OUT after the scripts ran without an error (a script
// that quits has ended normally). Errors go to standard error, a script's as
// "file:line:column: number: description". Exit codes: 1 a script failed, 2 bad usage or a
// file that cannot be read or opened, 3 the save failed; otherwise 0 or WScript.Quit's code.
#include "TWScript.h"

#include "docmodel/DocMessages.h"
#include "docmodel/TMapDocument.h"
#include "platform/script/ScriptControl.h"
#include "platform/text/Cp1251.h"
#include "platform/files/PendingTemporaries.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstdio>
#include <optional>

namespace {

constexpr int kScriptFailed = 1;
constexpr int kBadUsage = 2;
constexpr int kSaveFailed = 3;

const char kUsage[] = "usage: qpscript [--lang JScript|VBScript] [--document FILE|-] [--save OUT] FILE...";

struct Options {
    QString language;
    QString document; // empty: no document; "-": a new one
    QString save;
    QStringList scripts;
};

// The options come first, each with its value; the script files follow.
std::optional<Options> parseOptions(QStringList args)
{
    Options options;
    while (!args.isEmpty() && args[0].startsWith(u"--")) {
        if (args.size() < 2) return std::nullopt;
        QString *value = args[0] == u"--lang"       ? &options.language
                         : args[0] == u"--document" ? &options.document
                         : args[0] == u"--save"     ? &options.save
                                                    : nullptr;
        if (!value || !value->isEmpty() || args[1].isEmpty()) return std::nullopt;
        *value = args[1];
        args = args.mid(2);
    }
    if (args.isEmpty() || (!options.save.isEmpty() && options.document.isEmpty())) return std::nullopt;
    options.scripts = args;
    return options;
}

void printLine(std::FILE *to, const QString &text)
{
    std::fputs((text + u'\n').toUtf8().constData(), to);
}

QString languageOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"js") return QStringLiteral("JScript");
    if (suffix == u"vbs") return QStringLiteral("VBScript");
    return {};
}

// Script files are UTF-8 on Linux; a file that is not valid UTF-8 is taken as Windows-1251,
// the code page the IDE keeps scripts in.
bool readScript(const QString &path, std::string &code)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    code = utf8.hasError() ? bytes.toStdString() : cp1251::fromQString(text);
    return true;
}

void printError(const QString &file, script::ScriptControlError &error)
{
    printLine(stderr, QStringLiteral("%1:%2:%3: 0x%4: %5")
                          .arg(file)
                          .arg(error.Line())
                          .arg(error.Column())
                          .arg(QString::number(quint32(error.Number()), 16).toUpper().rightJustified(8, u'0'))
                          .arg(cp1251::toQString(error.Description())));
}

// A new document for "-", otherwise the document in the file; null (after the document's own
// message, naming the file) when the file does not open.
TMapDocument *openDocument(const QString &name)
{
    auto *document = new TMapDocument;
    if (name == u"-") return document;
    SetMessageSink([&](std::string_view text) {
        printLine(stderr, QStringLiteral("%1: %2").arg(name, cp1251::toQString(text)));
    });
    const int error = document->Open(name);
    SetMessageSink({});
    if (error == TMapDocument::LoadOk) return document;
    document->Release();
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    // A save cut short by SIGTERM or SIGINT leaves nothing beside its target.
    files::removeTemporariesOnTermination();
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parseOptions(app.arguments().mid(1));
    if (!options) {
        printLine(stderr, QString::fromLatin1(kUsage));
        return kBadUsage;
    }
    const QStringList &args = options->scripts;
    QString language = options->language;
    if (language.isEmpty()) {
        for (const QString &path : args) {
            const QString own = languageOf(path);
            if (own.isEmpty() || (!language.isEmpty() && own != language)) {
                printLine(stderr, QStringLiteral("%1: the language must come from the extension "
                                                 "(.js, .vbs) and be the same for every file; "
                                                 "--lang names it").arg(path));
                return kBadUsage;
            }
            language = own;
        }
    }

    script::ScriptControl control;
    if (!control.set_Language(language.toStdString())) {
        printLine(stderr, QStringLiteral("qpscript: %1: %2").arg(language, cp1251::toQString(control.Error().Description())));
        return kBadUsage;
    }
    control.set_Timeout(-1);
    auto *wscript = new TWScript(stdout, [&control] { control.Stop(); });
    control.AddObject("WScript", wscript);

    TMapDocument *document = nullptr;
    if (!options->document.isEmpty()) {
        document = openDocument(options->document);
        if (!document) {
            wscript->Release();
            return kBadUsage;
        }
        control.AddObject("Document", document);
    }

    int status = 0;
    bool scriptFailed = false;
    const auto finish = [&](bool ok, const QString &file) {
        if (wscript->quitCode()) {
            status = *wscript->quitCode();
            return true;
        }
        if (!ok) {
            printError(file, control.Error());
            status = kScriptFailed;
            scriptFailed = true;
        }
        return !ok;
    };
    bool done = false;
    for (const QString &path : args) {
        std::string code;
        if (!readScript(path, code)) {
            printLine(stderr, QStringLiteral("%1: cannot read the file").arg(path));
            status = kBadUsage;
            scriptFailed = done = true;
            break;
        }
        if ((done = finish(control.AddCode(code), path))) break;
    }
    if (!done && control.hasProcedure("Main")) {
        const bool ok = control.Run("Main");
        const int block = control.Error().Block();
        finish(ok, block >= 0 && block < args.size() ? args[block] : QStringLiteral("Main"));
    }
    if (document && !options->save.isEmpty()) {
        if (scriptFailed) {
            printLine(stderr, QStringLiteral("%1: not saved: the scripts failed").arg(options->save));
        } else if (QString reason; document->SaveToFile(options->save, &reason) != TMapDocument::SaveOk) {
            printLine(stderr, QStringLiteral("%1: cannot save the document: %2").arg(options->save, reason));
            status = kSaveFailed;
        }
    }
    if (document) document->Release();
    wscript->Release();
    return status;
}
