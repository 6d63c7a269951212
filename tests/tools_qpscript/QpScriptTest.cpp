// The command-line script runner, run as a program on small script files.
#include "QpScriptRunner.h"
#include "tests/support/AddressSpaceCap.h"

namespace {

using QpScriptTest = QpScriptRunner;

TEST_F(QpScriptTest, AddsTheFilesInOrderThenRunsMain)
{
    write("lib.js", "var greeting = 'Привет';\nfunction twice(x) { return x * 2; }\nWScript.Echo('lib loaded');\n");
    write("main.js", "function Main() {\n  WScript.Echo(greeting, twice(21), true, null, 2.5);\n  WScript.Echo();\n}\n");
    const Outcome o = run({"lib.js", "main.js"});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_EQ(o.out, QStringLiteral("lib loaded\nПривет 42 true null 2.5\n\n"));
    EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
}

TEST_F(QpScriptTest, QuitEndsTheScriptWithItsCode)
{
    write("quit.js", "function Main() {\n  WScript.Echo('before');\n  WScript.Quit(3);\n  for (;;) {}\n}\n");
    const Outcome o = run({"quit.js"});
    EXPECT_EQ(o.exitCode, 3);
    EXPECT_EQ(o.out, QStringLiteral("before\n"));
    EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();

    write("top.js", "WScript.Quit();\nWScript.Echo('after');\n");
    const Outcome top = run({"top.js"});
    EXPECT_EQ(top.exitCode, 0);
    EXPECT_TRUE(top.out.isEmpty()) << top.out.toStdString();

    // VBScript ends at the statement after Quit too, also inside a loop and a procedure, and
    // On Error does not swallow it.
    const struct {
        const char *code;
        int exitCode;
    } vbscripts[] = {
        {"WScript.Echo \"before\"\nWScript.Quit 3\nWScript.Echo \"after\"\n", 3},
        {"On Error Resume Next\nWScript.Echo \"before\"\nWScript.Quit\nWScript.Echo \"after\"\n", 0},
        {"Sub Main\nWScript.Echo \"before\"\nFor i = 1 To 3\nIf i = 2 Then WScript.Quit 4\n"
         "WScript.Echo i\nNext\nEnd Sub\n", 4},
    };
    for (const auto &script : vbscripts) {
        SCOPED_TRACE(script.code);
        write("quit.vbs", script.code);
        const Outcome vb = run({"quit.vbs"});
        EXPECT_EQ(vb.exitCode, script.exitCode);
        EXPECT_TRUE(vb.out == u"before\n" || vb.out == u"before\n1\n") << vb.out.toStdString();
        EXPECT_FALSE(vb.out.contains(u"after") || vb.out.contains(u"2")) << vb.out.toStdString();
        EXPECT_TRUE(vb.err.isEmpty()) << vb.err.toStdString();
    }
}

TEST_F(QpScriptTest, BoxesAreWrittenToStandardErrorAndTheFirstButtonAnswers)
{
    write("boxes.vbs", "WScript.Echo MsgBox(\"Удалить?\", vbYesNo, \"Слои\"), MsgBox(\"Готово\")\n"
                       "WScript.Echo InputBox(\"Имя:\", , \"слой\")\n");
    const Outcome o = run({"boxes.vbs"});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_EQ(o.out, QStringLiteral("6 1\nслой\n"));
    EXPECT_EQ(o.err, QStringLiteral("MsgBox Слои: Удалить?\nMsgBox: Готово\nInputBox: Имя:\n"));
}

TEST_F(QpScriptTest, VBScriptStringLiteralsKeepTheirSpelling)
{
    // A text literal next to names that start with the same letters in another case (a
    // variable, a host member, a procedure, a constant) prints as written.
    const char *scripts[] = {
        "WScript.Echo \"q\"\nDim Quit\n",
        "WScript.Echo \"q\"\nWScript.Quit 0\n",
        "WScript.Echo \"q\", \"qu\", \"Q\"\nDim QUIT, Qu\nQuit = 1\n",
        "Const QX = 1\nWScript.Echo \"q\" & \"x\"\nSub Qq\nEnd Sub\n",
        "Dim ech\nWScript.Echo \"ech\", \"wscript\"\n",
    };
    const char *expected[] = {"q\n", "q\n", "q qu Q\n", "qx\n", "ech wscript\n"};
    for (size_t i = 0; i < std::size(scripts); ++i) {
        SCOPED_TRACE(scripts[i]);
        write("spell.vbs", scripts[i]);
        for (int repeat = 0; repeat < 3; ++repeat) {
            const Outcome o = run({"spell.vbs"});
            EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
            EXPECT_EQ(o.out.toStdString(), expected[i]);
        }
    }
}

TEST_F(QpScriptTest, ErrorsNameTheFileLineAndNumber)
{
    write("good.js", "function helper() {\n  return missing + 1;\n}\n");
    write("syntax.js", "var a = 1;\nvar b = (;\n");
    write("main.js", "function Main() {\n  helper();\n}\n");

    Outcome o = run({"good.js", "syntax.js"});
    EXPECT_NE(o.exitCode, 0);
    EXPECT_TRUE(o.err.startsWith(QStringLiteral("syntax.js:2:"))) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains(QStringLiteral(": 0x800A03EA: "))) << o.err.toStdString();

    // A run-time error inside Main is reported in the file of the function it happened in.
    o = run({"good.js", "main.js"});
    EXPECT_NE(o.exitCode, 0);
    EXPECT_EQ(o.err, QStringLiteral("good.js:2:10: 0x800A1391: missing is not defined\n"));
}

TEST_F(QpScriptTest, RunTimeErrorsOfBothLanguagesShowTheSameFormAndFacility)
{
    // The host is told each language's run-time error as an HRESULT in the engines' facility
    // (0x800A and the error number), a raised HRESULT as it is.
    const struct {
        const char *file;
        const char *code;
        const char *expected;
    } cases[] = {
        {"div.vbs", "x = 1\nSub Main\n  y = x / 0\nEnd Sub\n", "div.vbs:3:3: 0x800A000B: Division by zero\n"},
        {"raise.vbs", "Err.Raise 28\n", "raise.vbs:1:1: 0x800A001C: Out of stack space\n"},
        {"own.vbs", "Dim a\nErr.Raise vbObjectError + 5, \"own\", \"mine\"\n", "own.vbs:2:1: 0x80040005: mine\n"},
        {"range.vbs", "Dim a(1)\na(2) = 0\n", "range.vbs:2:1: 0x800A0009: Subscript out of range\n"},
        {"deep.js", "function f() { return f(); }\nfunction Main() {\n  f();\n}\n", "deep.js:1:1: 0x800A001C: "},
        {"null.js", "var n = null;\nvar k = n.x;\n", "null.js:2:11: 0x800A138F: "},
        {"member.js", "var o = {};\no.missing();\n", "member.js:2:3: 0x800A01B6: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        write(c.file, c.code);
        const Outcome o = run({c.file});
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_TRUE(o.err.startsWith(QString::fromUtf8(c.expected))) << o.err.toStdString();
        EXPECT_EQ(o.err.count(u'\n'), 1) << o.err.toStdString();
    }
}

TEST_F(QpScriptTest, RefusesWhatItCannotRun)
{
    write("notes.txt", "WScript.Echo(1)");
    EXPECT_EQ(run({"notes.txt"}).exitCode, 2);
    EXPECT_EQ(run({"missing.js"}).exitCode, 2);
    EXPECT_EQ(run({}).exitCode, 2);
    const Outcome o = run({"--lang", "Perl", "notes.txt"});
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_FALSE(o.err.isEmpty());

    // --lang lets any file name through.
    const Outcome ok = run({"--lang", "JScript", "notes.txt"});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out, QStringLiteral("1\n"));
}

// A script that fills the engine's heap with small values ends with "Out of memory" at its
// line, and the program reports it as any other error: when the address space runs out (a
// cap of 1 GB more than the test has) under the default budget, and past a budget set smaller.
TEST_F(QpScriptTest, FillingTheHeapEndsWithOutOfMemoryAtItsLine)
{
    const qint64 cap = qint64(1) << 30;
    const struct {
        const char *file;
        const char *code;
        qint64 headroom;       // 0: no cap
        const char *mebibytes; // the budget's setting, or null
        const char *error;
    } cases[] = {
        {"objects.js", "var a = [];\nfor (var i = 0; i < 100000000; ++i) a.push({x: i});\n", cap, nullptr,
         "objects.js:2:1: 0x800A0007: Out of memory\n"},
        {"texts.js", "function Main() {\n  var s = [];\n  while (true) s.push('t' + s.length);\n}\n", cap, nullptr,
         "texts.js:3:3: 0x800A0007: Out of memory\n"},
        {"arrays.js", "var a = [];\ntry {\n  do a.push([a.length, 1]); while (a);\n} catch (e) {}\n", 0, "64",
         "arrays.js:3:3: 0x800A0007: Out of memory\n"},
        {"texts.vbs", "Dim a()\nReDim a(100)\nDo\n  n = n + 1\n  If n > UBound(a) Then ReDim Preserve a(n * 2)\n"
                      "  a(n) = \"text \" & n\nLoop\n", 0, "32", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        write(c.file, c.code);
        const Outcome o = run({c.file}, [&c](QProcess &process) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove(QStringLiteral("KIVQUILLPAD_SCRIPT_MEMORY_MB"));
            if (c.mebibytes) environment.insert(QStringLiteral("KIVQUILLPAD_SCRIPT_MEMORY_MB"), QString::fromLatin1(c.mebibytes));
            process.setProcessEnvironment(environment);
            if (c.headroom) addressspace::cap(process, c.headroom);
        });
        EXPECT_EQ(o.exitCode, 1) << o.err.toStdString();
        if (c.error) EXPECT_EQ(o.err, QString::fromLatin1(c.error));
        else EXPECT_TRUE(o.err.endsWith(QStringLiteral(": 0x800A0007: Out of memory\n"))) << o.err.toStdString();
    }
}

} // namespace
