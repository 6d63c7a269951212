// The finer points scripts written for the Windows engine rely on: the forms its parser
// accepts, its constants and coercions, the order in which built-ins check their arguments,
// and the Err object.
#include "VbCases.h"

#include <string>

namespace {

TEST_F(VbLanguage, LexerSpellings)
{
    check({
        // "&" before a name that starts like a radix literal is the operator.
        {"hi = \"there\": hex = 1: ok = 2\nout.Print \"x\" &hi & \"-\" &hex & \"-\" &ok", "xthere-1-2"},
        {"out.Print &h1F & \" \" & &O17 & \" \" & &hff&", "31 15 255"},
        // The "&" suffix types a hex literal by its value.
        {"out.Print TypeName(&h10&) & \" \" & TypeName(&hFFFF&) & \" \" & &hFFFF& & \" \" & TypeName(&hFFFF)", "Integer Long 65535 Integer"},
        {"out.Print &h8007000E&", "-2147024882"},
        {"out.Print (3 => 2) & (2 => 3) & (2 =< 3) & (3 =< 2) & (2 >< 3) & (2 >< 2)", "TrueFalseTrueFalseTrueFalse"},
        {"x = 3\nIf x => 3 Then out.Print \"ge\"\nSelect Case x\nCase Is =< 1: out.Print \"small\"\nCase Is >< 0: out.Print \"other\"\nEnd Select",
         "ge|other"},
        // "Rem" after a dot is a member, not a comment.
        {"Class C\nPublic [rem]\nEnd Class\nSet o = New C\no.rem = 5\nWith o\n.Rem = .rem + 1\nEnd With\nout.Print o.rem Rem a comment",
         "6"},
        {"x = 1 Rem comment\nout.Print x", "1"},
    });
}

TEST_F(VbLanguage, SignAndPower)
{
    check({
        {"out.Print -3 ^ 2 & \" \" & - 3 ^ 3 & \" \" & -2 ^ -1 & \" \" & 2 ^ -2 & \" \" & --2 ^ 2", "9 -27 -0.5 0.25 4"},
        {"x = 3\nout.Print -x ^ 2 & \" \" & 0 - x ^ 2 & \" \" & -x * 2 & \" \" & 2 ^ 3 ^ 2", "9 -9 -6 64"},
        {"x = -8 ^ 0.5", "error 5: Invalid procedure call or argument @1"},
    });
}

TEST_F(VbLanguage, SingleLineIfForms)
{
    check({
        {"a = True\nIf a Then x = 1 Else x = 2 End If\nout.Print x", "1"},
        {"If False Then x = 1 Else x = 2 End If\nout.Print x", "2"},
        {"If True Then out.Print \"a\" End If\nout.Print \"b\"", "a|b"},
        {"If True Then x = 1: y = 2 End If\nout.Print x + y", "3"},
        {"If True Then Const k = 5\nout.Print k", "5"},
        {"Sub S\nIf True Then Const c = \"local\" Else Const c = \"other\"\nout.Print c\nEnd Sub\nS", "local"},
        {"If True Then Dim d: d = 4\nout.Print d", "4"},
        // "End If" closes only an If on its own line.
        {"If True Then\nIf False Then x = 1 End If\nout.Print \"in\"\nEnd If", "in"},
        {"x = 1 End If", "error 1025: Expected end of statement @1"},
    });
}

TEST_F(VbLanguage, ProcedureForms)
{
    check({
        // Procedures inside blocks are declared for the whole code block, run or not.
        {"If False Then\nSub Hidden\nout.Print \"hidden\"\nEnd Sub\nEnd If\nHidden", "hidden"},
        {"Visible\nIf True Then\nFunction Twice(n)\nTwice = n * 2\nEnd Function\nElse\nPrivate Sub Visible\nout.Print \"v\"\nEnd Sub\nEnd If\nout.Print Twice(4)",
         "v|8"},
        {"For i = 1 To 2\nSub InLoop\nout.Print \"loop\"\nEnd Sub\nNext\nInLoop", "loop"},
        {"For i = 1 To 2\nSub S\nExit For\nEnd Sub\nNext", "error 1039: Invalid 'exit' statement @3"},
        {"Sub Outer\nIf True Then\nSub Inner\nEnd Sub\nEnd If\nEnd Sub", "error 1002: Syntax error @3"},
        // One-line procedures, and End on the line of a statement.
        {"Sub f() x = 1 End Sub\nf\nout.Print IsEmpty(x)", "True"},
        {"Sub g(a) out.Print a End Sub\ng 7", "7"},
        {"Function h(n) h = n + 1 End Function\nout.Print h(1)", "2"},
        {"Function k(n)\nk = n * 3 End Function\nout.Print k(2)", "6"},
        {"Sub e() End Sub\ne\nout.Print \"empty\"", "empty"},
        {"Class C\nPrivate v\nProperty Get P() P = v End Property\nProperty Let P(x) v = x End Property\nSub Class_Initialize() v = 1 End Sub\nEnd Class\n"
         "Set o = New C\nout.Print o.P\no.P = 9\nout.Print o.P",
         "1|9"},
        {"Class D\nPublic n End Class\nSet d = New D\nd.n = 2\nout.Print d.n", "2"},
        {"Class E\nSub Go() out.Print \"go\" End Sub End Class\nSet e = New E\ne.Go", "go"},
        {"Sub f() 5 End Sub", "error 1024: Expected statement @1"},
        {"Property Get P\nEnd Property", "error 1002: Syntax error @1"},
    });
}

TEST_F(VbLanguage, PropertyAsName)
{
    check({
        {"Dim Property\nProperty = 3\nout.Print Property * 2", "6"},
        {"For Property = 1 To 2: out.Print Property: Next", "1|2"},
        {"For Each Property In Array(\"a\", \"b\"): out.Print Property: Next", "a|b"},
        {"Sub Property(property)\nout.Print \"sub \" & property\nEnd Sub\nProperty 4", "sub 4"},
        {"Class Property\nPublic Property\nPrivate Property Get Inner\nInner = 1\nEnd Property\nEnd Class\nSet p = New Property\np.Property = 5\n"
         "out.Print TypeName(p) & p.Property",
         "Property5"},
        {"Class C\nPublic Property Get Property\nProperty = \"pp\"\nEnd Property\nEnd Class\nSet c = New C\nout.Print c.Property", "pp"},
        {"Class C\nProperty Get V\nV = 1\nExit Property\nEnd Property\nEnd Class\nSet c = New C\nout.Print c.V", "1"},
    });
}

TEST_F(VbLanguage, DimCoversItsWholeBlock)
{
    check({
        {"Option Explicit\nx = 1\nout.Print x\nDim x", "1"},
        {"Option Explicit\nIf False Then\nDim y\nEnd If\ny = 2\nout.Print y", "2"},
        {"Option Explicit\nSub S\nz = 3\nout.Print z\nDim z\nEnd Sub\nS", "3"},
        {"Option Explicit\nSub S\nDim z\nEnd Sub\nz = 1", "error 500: Variable is undefined: 'z' @5"},
        {"Option Explicit\nPublic p\nPrivate q\np = 1: q = 2: w = 3", "error 500: Variable is undefined: 'w' @4"},
        {"Option Explicit\nExecute \"v = 1\" & vbCrLf & \"Dim v\"\nout.Print v", "1"},
        {"x = 5\nDim x\nout.Print x", "5"},
    });
}

TEST_F(VbLanguage, CallsThroughBracketedNames)
{
    check({
        {"Function F(n)\nF = n * 2\nEnd Function\ny = (F)(5)\nout.Print y & \" \" & ((F))(6)", "10 12"},
        {"Sub S(n)\nout.Print \"s\" & n\nEnd Sub\nCall ((S)) (1)\nCall (S)(2)", "s1|s2"},
        {"a = Array(4, 5)\nout.Print (a)(1)", "5"},
        {"Set o = out\nCall (o.Print)(\"member\")", "member"},
    });
}

TEST_F(VbLanguage, StopDoesNothing)
{
    check({
        {"out.Print 1\nStop\nout.Print 2", "1|2"},
        {"If True Then Stop: out.Print \"after\"", "after"},
        {"Sub S\nStop\nout.Print \"in\"\nEnd Sub\nS", "in"},
    });
}

TEST_F(VbLanguage, MessageBoxAndOtherConstants)
{
    check({
        {"out.Print vbOKOnly & vbOKCancel & vbAbortRetryIgnore & vbYesNoCancel & vbYesNo & vbRetryCancel", "012345"},
        {"out.Print vbCritical & \",\" & vbQuestion & \",\" & vbExclamation & \",\" & vbInformation", "16,32,48,64"},
        {"out.Print vbDefaultButton1 & \",\" & vbDefaultButton2 & \",\" & vbDefaultButton3 & \",\" & vbDefaultButton4", "0,256,512,768"},
        {"out.Print vbApplicationModal & \",\" & vbSystemModal & \",\" & vbMsgBoxHelpButton & \",\" & vbMsgBoxSetForeground & \",\" & "
         "vbMsgBoxRight & \",\" & vbMsgBoxRtlReading",
         "0,4096,16384,65536,524288,1048576"},
        {"out.Print vbOK & vbCancel & vbAbort & vbRetry & vbIgnore & vbYes & vbNo", "1234567"},
        {"out.Print TypeName(vbYesNo) & \" \" & TypeName(vbMsgBoxSetForeground) & \" \" & vbDatabaseCompare", "Integer Long 2"},
        {"out.Print TypeName(vbBlack) & TypeName(vbRed) & TypeName(vbWhite) & \" \" & vbGreen", "LongLongLong 65280"},
        {"out.Print TypeName(ScriptEngineBuildVersion) & (ScriptEngineBuildVersion > 0) & ScriptEngineMajorVersion", "LongTrue5"},
        {"vbYes = 1", "error 501: Illegal assignment: 'vbYes' @1"},
    });
}

TEST_F(VbLanguage, BooleanAndNumberCoercion)
{
    check({
        {"out.Print CBool(\"#TRUE#\") & CBool(\"#false#\") & CBool(\" #True# \") & TypeName(CBool(\"#TRUE#\"))", "TrueFalseTrueBoolean"},
        {"If \"#TRUE#\" Then out.Print \"then\"\nIf \"#FALSE#\" Then out.Print \"no\" Else out.Print \"else\"", "then|else"},
        {"out.Print (Not \"#TRUE#\") & (Not \"#FALSE#\") & TypeName(Not \"#TRUE#\") & (\"#TRUE#\" And True)", "FalseTrueBooleanTrue"},
        {"x = CBool(\"#yes#\")", "error 13: Type mismatch @1"},
        {"out.Print CByte(True) & \" \" & CByte(False) & \" \" & TypeName(CByte(True))", "255 0 Byte"},
        {"x = CByte(-1)", "error 6: Overflow @1"},
        {"out.Print Round(True) & TypeName(Round(True)) & Round(False) & TypeName(Round(True, 2)) & TypeName(Round(2))", "TrueBooleanFalseBooleanInteger"},
        // A Single meets a Double at the Single's precision.
        {"out.Print (CSng(0.1) = 0.1) & (0.1 = CSng(0.1)) & (CSng(0.1) < 0.1) & (CSng(1.1) <> 1.1)", "TrueTrueFalseFalse"},
        {"out.Print (CDbl(CSng(0.1)) = 0.1) & (CSng(1) / 3 = 1 / 3) & (CSng(0.1) = CSng(0.1)) & (CSng(0.5) < 0.6)", "FalseTrueTrueTrue"},
        {"x = CSng(0.1)\nSelect Case x\nCase 0.1: out.Print \"match\"\nCase Else: out.Print \"none\"\nEnd Select", "match"},
    });
}

TEST_F(VbLanguage, IsNumericAndIsDateOfObjects)
{
    check({
        {"out.Print IsNumeric(Nothing) & IsDate(Nothing)", "FalseFalse"},
        {"Class Plain\nPublic v\nEnd Class\nSet p = New Plain\nout.Print IsNumeric(p) & IsDate(p)", "FalseFalse"},
        {"Set r = New RegExp\nout.Print IsNumeric(r) & IsDate(r) & IsNumeric(Err) & IsDate(Err)", "FalseFalseTrueFalse"},
        {"Class N\nPublic Default Property Get V\nV = \"12\"\nEnd Property\nEnd Class\nSet n = New N\nout.Print IsNumeric(n) & IsDate(n)", "TrueFalse"},
        {"Class D\nPublic Default Property Get V\nV = \"31.12.2024\"\nEnd Property\nEnd Class\nSet d = New D\nout.Print IsNumeric(d) & IsDate(d)", "FalseTrue"},
        {"out.Print IsNumeric(out) & IsDate(out) & IsDate(Array(1)) & IsDate(Null)", "FalseFalseFalseFalse"},
        {"Class Bad\nPublic Default Property Get V\nV = 1 / 0\nEnd Property\nEnd Class\nSet b = New Bad\nx = IsNumeric(b)", "error 11: Division by zero @3"},
    });
}

// Each argument is converted in turn (Null: 94, text that is no number: 13), then the ranges
// are checked (5), and only then does a Null text give Null.
TEST_F(VbLanguage, StringArgumentChecks)
{
    checkOutcomes({
        {"x = Mid(Null, 1)", "Null"}, {"x = Mid(Null, 0)", "5"}, {"x = Mid(\"abc\", Null)", "94"},
        {"x = Mid(\"abc\", 1, Null)", "94"}, {"x = Mid(\"abc\", \"x\")", "13"}, {"x = Mid(\"abc\", 0, \"x\")", "13"},
        {"x = Mid(\"abc\", 1, -1)", "5"}, {"x = Mid(\"abc\", 5)", "String"},
        {"x = Right(Null, 1)", "Null"}, {"x = Right(Null, -1)", "5"}, {"x = Right(\"abc\", Null)", "94"},
        {"x = Right(\"abc\", \"x\")", "13"}, {"x = Left(Null, -1)", "5"},
        {"x = InStr(Null, \"a\", \"b\")", "94"}, {"x = InStr(1, Null, \"a\")", "Null"}, {"x = InStr(0, Null, \"a\")", "5"},
        {"x = InStr(\"x\", \"a\", \"b\")", "13"}, {"x = InStr(Null, \"a\")", "Null"}, {"x = InStr(1, \"a\", \"b\", 2)", "5"},
        {"x = InStr(0, \"a\", \"b\", \"x\")", "13"}, {"x = InStr(1, \"a\", \"b\", Null)", "94"}, {"x = InStr(1, \"aA\", \"A\", 1)", "Long"},
        {"x = InStrRev(Null, \"a\")", "Null"}, {"x = InStrRev(Null, \"a\", 0)", "5"}, {"x = InStrRev(\"a\", \"a\", Null)", "94"},
        {"x = InStrRev(\"a\", \"a\", \"x\")", "13"}, {"x = InStrRev(\"a\", \"a\", -2)", "5"}, {"x = InStrRev(\"a\", \"a\", 1, 3)", "5"},
        {"x = Split(Null)", "94"}, {"x = Split(\"a b\", Null)", "94"}, {"x = Split(\"a\", \" \", -2)", "5"},
        {"x = Split(\"a\", \" \", \"x\")", "13"}, {"x = Split(\"a\", \" \", -2, \"x\")", "13"}, {"x = Split(\"a\", \" \", 1, 5)", "5"},
        {"x = Split(\"a\", \" \", -1, 1)", "Variant()"},
        {"x = Replace(Null, \"a\", \"b\")", "94"}, {"x = Replace(\"a\", Null, \"b\")", "94"}, {"x = Replace(\"a\", \"a\", Null)", "94"},
        {"x = Replace(\"abc\", \"b\", \"x\", 0)", "5"}, {"x = Replace(\"abc\", \"b\", \"x\", 1, -2)", "5"},
        {"x = Replace(\"abc\", \"b\", \"x\", \"y\")", "13"}, {"x = Replace(\"abc\", \"b\", \"x\", 0, \"y\")", "13"},
        {"x = Replace(\"abc\", \"b\", \"x\", 1, -1, 2)", "5"}, {"x = Replace(\"abc\", \"B\", \"x\", 1, -1, 1)", "String"},
    });
}

TEST_F(VbLanguage, NumberAndDateArgumentChecks)
{
    checkOutcomes({
        {"x = Sgn(Null)", "94"}, {"x = Sgn(\"x\")", "13"}, {"x = Sgn(\"-2\")", "Integer"}, {"x = Sgn(Empty)", "Integer"},
        {"x = Weekday(Null)", "Null"}, {"x = Weekday(Null, 8)", "5"}, {"x = Weekday(#2024-01-01#, Null)", "94"},
        {"x = Weekday(\"x\")", "13"}, {"x = Weekday(Null, \"x\")", "13"}, {"x = Weekday(#2024-01-01#, 2)", "Integer"},
        {"x = MonthName(Null)", "94"}, {"x = MonthName(13)", "5"}, {"x = MonthName(\"x\")", "13"},
        {"x = MonthName(13, \"x\")", "13"}, {"x = MonthName(1, Null)", "94"}, {"x = MonthName(\"2\", True)", "String"},
        {"Randomize Null", "94"}, {"Randomize \"x\"", "13"}, {"Randomize \"1\"", "Empty"},
        // The conversions give a value that a call statement cannot drop.
        {"Call CInt(1)", "458"}, {"CLng 2", "458"}, {"Call CStr(\"a\")", "458"}, {"CDate(1)", "458"},
        {"Call CInt(\"x\")", "13"}, {"x = CInt(1)", "Integer"},
    });
    check({
        {"Call CInt(1)", "error 458: Variable uses an Automation type not supported in VBScript @1"},
    });
}

TEST_F(VbLanguage, ErrRaiseFields)
{
    check({
        // What Raise is not given comes from the current error, then from the number's own text.
        {"On Error Resume Next\nErr.Raise 1000, \"src\", \"desc\", \"help.chm\", 42\nErr.Raise 2000\n"
         "out.Print Err.Number & \"/\" & Err.Source & \"/\" & Err.Description & \"/\" & Err.HelpFile & \"/\" & Err.HelpContext",
         "2000/src/desc/help.chm/42"},
        {"On Error Resume Next\nErr.Source = \"mine\"\nErr.Description = \"kept\"\nErr.HelpContext = 7\nErr.Raise 5\n"
         "out.Print Err.Number & \"/\" & Err.Source & \"/\" & Err.Description & \"/\" & Err.HelpContext",
         "5/mine/kept/7"},
        {"On Error Resume Next\nErr.Raise 1000, \"a\", \"b\", \"c\", 1\nErr.Clear\nErr.Raise 5\n"
         "out.Print Err.Number & \"/\" & Err.Source & \"/\" & Err.Description & \"/\" & Err.HelpFile & \"/\" & Err.HelpContext",
         "5/VBScript runtime error/Invalid procedure call or argument//0"},
        {"On Error Resume Next\nErr.HelpFile = \"f.hlp\"\nErr.HelpContext = 3\nout.Print Err.HelpFile & Err.HelpContext\nErr.Clear\n"
         "out.Print \"[\" & Err.HelpFile & Err.HelpContext & \"]\"",
         "f.hlp3|[0]"},
        {"On Error Resume Next\nx = 1 / 0\nout.Print Err.HelpFile & \"/\" & Err.HelpContext & \"/\" & Err.Source", "/0/VBScript runtime error"},
        {"Err.Raise 1000, \"src\", \"desc\"", "error 1000: desc @1"},
    });
}

TEST_F(VbLanguage, ErrRaiseNumbers)
{
    check({
        // HRESULTs of VBScript's facility and known system codes become VBScript's numbers.
        {"On Error Resume Next\nErr.Raise &h8007000E&\nout.Print Err.Number & \" \" & Err.Description", "7 Out of memory"},
        {"On Error Resume Next\nErr.Raise &h800A000B&\nout.Print Err.Number & \" \" & Err.Description", "11 Division by zero"},
        {"On Error Resume Next\nErr.Raise &h80070057&\nout.Print Err.Number & \" \" & Err.Description", "5 Invalid procedure call or argument"},
        {"On Error Resume Next\nErr.Raise &h80070005&\nout.Print Err.Number & \" \" & Err.Description", "70 Permission denied"},
        {"On Error Resume Next\nErr.Raise &h80020005&\nout.Print Err.Number & \" \" & Err.Description", "13 Type mismatch"},
        {"On Error Resume Next\nErr.Raise vbObjectError + 1\nout.Print Err.Number & \" \" & Err.Description", "-2147221503 Unknown runtime error"},
        {"Err.Raise &h8007000E&", "error 7: Out of memory @1"},
        // Numbers outside 1 to 65535 that are no HRESULT are refused.
        {"On Error Resume Next\nErr.Raise 65535\nout.Print Err.Number", "65535"},
        {"Err.Raise 65536", "error 5: Invalid procedure call or argument @1"},
        {"Err.Raise 0", "error 5: Invalid procedure call or argument @1"},
        {"Err.Raise &h800A0000&", "error 5: Invalid procedure call or argument @1"},
        {"On Error Resume Next\nErr.Raise 70000, \"s\", \"d\"\nout.Print Err.Number & \" \" & Err.Description", "5 Invalid procedure call or argument"},
        {"Err.Raise 3000000000", "error 6: Overflow @1"},
    });
}

TEST_F(VbLanguage, ErrDescriptionIsTheMessageAlone)
{
    check({
        {"Option Explicit\nOn Error Resume Next\nx = 1\nout.Print Err.Number & \" [\" & Err.Description & \"]\"", "500 [Variable is undefined]"},
        {"On Error Resume Next\nx = Nope(1)\nout.Print \"[\" & Err.Description & \"]\"", "[Type mismatch]"},
        {"Class C\nEnd Class\nSet c = New C\nOn Error Resume Next\nc.Missing\nout.Print \"[\" & Err.Description & \"]\"",
         "[Object doesn't support this property or method]"},
        // The report to the host still names the identifier.
        {"Class C\nEnd Class\nSet c = New C\nc.Missing", "error 438: Object doesn't support this property or method: 'Missing' @4"},
        {"On Error Resume Next\nx = Nope(1)\nErr.Raise Err.Number\nout.Print Err.Description", "Type mismatch"},
    });
}

} // namespace
