// qpscript FILE...: adds each file's code to one Script Control in order, then runs "Main" when
// the code defines it. The language comes from the files' extension (".js" JScript, ".vbs"
// VBScript) unless --lang names it. Scripts reach one host object, WScript. Errors go to
// standard error as "file:line:column: number: description" and make the exit code non-zero.
#include "TWScript.h"

#include "platform/script/ScriptControl.h"
#include "platform/text/Cp1251.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstdio>

namespace {

constexpr int kScriptFailed = 1;
constexpr int kBadUsage = 2;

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString language;
    if (args.size() >= 2 && args[0] == u"--lang") {
        language = args[1];
        args = args.mid(2);
    }
    if (args.isEmpty()) {
        printLine(stderr, QStringLiteral("usage: qpscript [--lang JScript|VBScript] FILE..."));
        return kBadUsage;
    }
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

    int status = 0;
    const auto finish = [&](bool ok, const QString &file) {
        if (wscript->quitCode()) {
            status = *wscript->quitCode();
            return true;
        }
        if (!ok) {
            printError(file, control.Error());
            status = kScriptFailed;
        }
        return !ok;
    };
    bool done = false;
    for (const QString &path : args) {
        std::string code;
        if (!readScript(path, code)) {
            printLine(stderr, QStringLiteral("%1: cannot read the file").arg(path));
            status = kBadUsage;
            done = true;
            break;
        }
        if ((done = finish(control.AddCode(code), path))) break;
    }
    if (!done && control.hasProcedure("Main")) {
        const bool ok = control.Run("Main");
        const int block = control.Error().Block();
        finish(ok, block >= 0 && block < args.size() ? args[block] : QStringLiteral("Main"));
    }
    wscript->Release();
    return status;
}
