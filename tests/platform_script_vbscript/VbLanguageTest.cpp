// The language: tables of small programs and the text they print through the host "out".
#include "VbCases.h"

namespace {

TEST_F(VbLanguage, LexicalForms)
{
    check({
        {"out.Print \"a\"\"b\"", "a\"b"},
        {"OUT.Print &HFF : out.Print &H10 + &O17", "255|31"},
        {"out.Print TypeName(&HFFFF) & \" \" & &HFFFF & \" \" & TypeName(&H10000)", "Integer -1 Long"},
        {"x = 1 + _\r\n  2\r\nout.Print x", "3"},
        {"' comment\nRem another\nout.Print 5 ' trailing", "5"},
        {"x = 1: y = 2: out.Print x + y", "3"},
        {"out.Print TypeName(32767) & TypeName(32768) & TypeName(2147483648)", "IntegerLongDouble"},
        {"out.Print 1.5E3 & \" \" & .5", "1500 0.5"},
        {"out.Print Year(#2024-03-15#) & \"/\" & Month(#15.03.2024#) & \"/\" & Day(#3/15/2024#)", "2024/3/15"},
        {"Dim [my var]\n[my var] = 4\nout.Print [my var]", "4"},
    });
}

TEST_F(VbLanguage, CoercionAndComparison)
{
    check({
        {"out.Print \"1\" + 2", "3"},
        {"out.Print \"1\" & 2", "12"},
        {"out.Print \"a\" + \"b\"", "ab"},
        {"out.Print TypeName(Empty + Empty) & TypeName(Empty & Empty)", "IntegerString"},
        {"out.Print True + True", "-2"},
        {"out.Print TypeName(CByte(200) + CByte(100)) & \" \" & (CByte(200) + CByte(100))", "Integer 300"},
        {"out.Print TypeName(32767 + 1) & \" \" & TypeName(2147483647 + 1)", "Long Double"},
        {"out.Print TypeName(2 * 3) & TypeName(6 / 3) & TypeName(7 \\ 2)", "IntegerDoubleInteger"},
        {"out.Print 0.1 + 0.2", "0.3"},
        {"out.Print 1E+20 & \" \" & 1 / 3", "1E+20 0.333333333333333"},
        {"out.Print CStr(True) & CStr(False)", "TrueFalse"},
        {"x = \"10\": y = 9\nout.Print (x > y) & \" \" & (x = \"10\") & \" \" & (\"10\" = 10)", "True True True"},
        {"a = \"abc\": b = \"abd\": out.Print (a < b) & (a = \"ABC\")", "TrueFalse"},
        {"out.Print IsNull(Null + 1) & IsNull(Null & Null) & (Null & \"x\")", "TrueTruex"},
        {"out.Print IsNull(Null = Null) & IsNull(1 < Null)", "TrueTrue"},
        {"out.Print (Empty = 0) & (Empty = \"\")", "TrueTrue"},
        {"out.Print CInt(2.5) & CInt(3.5) & CInt(-2.5) & CLng(\"12\")", "24-212"},
        {"out.Print CBool(\"true\") & CBool(0) & CBool(\"1\")", "TrueFalseTrue"},
        {"out.Print CDbl(\"1.5\") * 2", "3"},
        {"out.Print IsNumeric(\"12.5\") & IsNumeric(\"abc\") & IsNumeric(Empty) & IsNumeric(\"&H1F\")", "TrueFalseTrueTrue"},
        {"out.Print VarType(1) & \",\" & VarType(\"s\") & \",\" & VarType(Array()) & \",\" & VarType(Nothing)", "2,8,8204,9"},
        {"out.Print TypeName(CCur(1.5)) & \" \" & CCur(1.23456) & \" \" & TypeName(CSng(1.5))", "Currency 1.2346 Single"},
        {"out.Print TypeName(CCur(1.5) * 2) & \" \" & (CCur(0.1) + CCur(0.2)) & \" \" & TypeName(CCur(1) + 1.5)", "Currency 0.3 Double"},
        {"out.Print TypeName(CSng(1.5) + 1) & TypeName(CSng(1) * 2.5) & TypeName(CByte(1) + CByte(2)) & TypeName(CByte(1) * True)",
         "SingleDoubleByteInteger"},
    });
}

TEST_F(VbLanguage, Operators)
{
    check({
        {"out.Print 2 ^ 3 ^ 2 & \" \" & -2 ^ 2 & \" \" & 2 ^ -1", "64 4 0.5"},
        {"out.Print 7 Mod 3 & \" \" & -7 Mod 3 & \" \" & 7.6 Mod 3 & \" \" & 7 \\ -2", "1 -1 2 -3"},
        {"out.Print 1 + 2 * 3 - 4 / 2 & \" \" & (1 + 2) * 3", "5 9"},
        {"out.Print \"a\" & 1 + 2", "a3"},
        {"out.Print (5 And 3) & \" \" & (5 Or 3) & \" \" & (5 Xor 3) & \" \" & Not 0", "1 7 6 -1"},
        {"out.Print (True And False) & (True Or False) & (True Xor True) & (Not True)", "FalseTrueFalseFalse"},
        {"out.Print (True Eqv True) & (False Imp True) & (True Imp False)", "TrueTrueFalse"},
        {"out.Print IsNull(Null And True) & (Null And False) & (Null Or True) & IsNull(Null Or False)", "TrueFalseTrueTrue"},
        {"out.Print Not 1 = 2", "True"},
        {"out.Print 1 < 2 And 2 < 3", "True"},
        {"Set a = out: Set b = out\nout.Print (a Is b) & (a Is Nothing)", "TrueFalse"},
        {"x = 1 / 0", "error 11: Division by zero @1"},
        {"x = 0 / 0", "error 6: Overflow @1"},
        {"x = CInt(40000)", "error 6: Overflow @1"},
        {"x = \"a\" * 2", "error 13: Type mismatch @1"},
        {"x = (-8) ^ 0.5", "error 5: Invalid procedure call or argument @1"},
        {"x = 1 Is 2", "error 424: Object required @1"},
    });
}

TEST_F(VbLanguage, ControlFlow)
{
    check({
        {"If 1 < 2 Then out.Print \"yes\" Else out.Print \"no\"", "yes"},
        {"If 0 Then out.Print 1 Else out.Print 2 : out.Print 3", "2|3"},
        {"x = 5\nIf x < 3 Then\n out.Print \"a\"\nElseIf x < 6 Then\n out.Print \"b\"\nElse\n out.Print \"c\"\nEnd If", "b"},
        {"If Null Then out.Print 1 Else out.Print 2", "2"},
        {"For i = 1 To 3: out.Print i: Next", "1|2|3"},
        {"For i = 10 To 1 Step -4\nout.Print i\nNext i", "10|6|2"},
        {"For i = 0 To 1 Step 0.5: out.Print i: Next", "0|0.5|1"},
        {"For i = 1 To 0: out.Print i: Next: out.Print \"end \" & i", "end 1"},
        {"For i = 1 To 5\nIf i = 3 Then Exit For\nNext\nout.Print i", "3"},
        {"For i = 1 To 3\ni = i + 1\nout.Print i\nNext", "2|4"},
        {"For Each x In Array(1, \"b\", 3)\nout.Print x\nNext", "1|b|3"},
        {"i = 0\nDo While i < 3\ni = i + 1\nLoop\nout.Print i", "3"},
        {"i = 0\nDo\ni = i + 1\nLoop Until i >= 5\nout.Print i", "5"},
        {"i = 10\nDo\ni = i + 1\nLoop While i < 5\nout.Print i", "11"},
        {"i = 0\nDo\ni = i + 1\nIf i = 4 Then Exit Do\nLoop\nout.Print i", "4"},
        {"i = 0\nWhile i < 2\ni = i + 1\nWend\nout.Print i", "2"},
        {"For Each v In Array(1, 5, 7, 12, 30)\nSelect Case v\nCase 1: out.Print \"one\"\nCase 2, 5: out.Print \"two or five\"\n"
         "Case 6 To 10: out.Print \"six to ten\"\nCase Is > 20: out.Print \"big\"\nCase Else: out.Print \"other\"\nEnd Select\nNext",
         "one|two or five|six to ten|other|big"},
        {"Select Case \"b\"\nCase \"a\"\nout.Print 1\nCase \"b\"\nout.Print 2\nEnd Select", "2"},
        {"With out\n.Print \"w\"\n.Value = 3\n.Print .Value\nEnd With", "w|3"},
        {"For i = 1 To 2\nFor j = 1 To 2\nIf j = 2 Then Exit For\nout.Print i & j\nNext\nNext", "11|21"},
        {"For i = 2147483646 To 2147483647\nNext", "error 6: Overflow @1"},
        {"s = \"a\"\nn = 1\ns = s & n & Null & \"b\"\nout.Print s\nt = 5\nt = t & \"x\"\nout.Print t", "a1b|5x"},
        {"Const c = \"k\"\nc = c & \"x\"", "error 501: Illegal assignment: 'c' @2"},
    });
}

TEST_F(VbLanguage, ProceduresAndByRef)
{
    check({
        {"Function Sq(x)\nSq = x * x\nEnd Function\nout.Print Sq(4)", "16"},
        {"Sub Hello(name)\nout.Print \"hi \" & name\nEnd Sub\nHello \"a\"\nCall Hello(\"b\")\nHello(\"c\")", "hi a|hi b|hi c"},
        {"Sub Inc(ByRef n)\nn = n + 1\nEnd Sub\nx = 1\nInc x\nout.Print x\nInc (x)\nout.Print x\nCall Inc(x)\nout.Print x", "2|2|3"},
        {"Sub NoChange(ByVal n)\nn = 100\nEnd Sub\nx = 1\nNoChange x\nout.Print x", "1"},
        {"Sub SetEl(a)\na = 9\nEnd Sub\nDim arr(2)\nSetEl arr(1)\nout.Print arr(1)", "9"},
        {"Function F(n)\nIf n <= 1 Then\nF = 1\nExit Function\nEnd If\nF = n * F(n - 1)\nEnd Function\nout.Print F(10)", "3628800"},
        {"Function G()\nG = 1\nG = G + 1\nEnd Function\nout.Print G()", "2"},
        {"Sub S\nout.Print \"in\"\nExit Sub\nout.Print \"never\"\nEnd Sub\nS", "in"},
        {"x = 5\nSub ShowX\nout.Print x\nEnd Sub\nShowX", "5"},
        {"Sub MakeLocal\nDim x\nx = 7\nEnd Sub\nx = 1\nMakeLocal\nout.Print x", "1"},
        {"Sub T\ny = 3\nEnd Sub\nT\nout.Print IsEmpty(y)", "True"},
        {"Function Two(a, b)\nTwo = a & b\nEnd Function\nout.Print Two(1)", "error 450: Wrong number of arguments or invalid property assignment: 'Two' @4"},
        {"out.Print Nope(1)", "error 13: Type mismatch: 'Nope' @1"},
        {"Sub S(a, b)\nEnd Sub\nS(1, 2)", "error 1044: Cannot use parentheses when calling a Sub @3"},
        {"Function R(n)\nR = R(n + 1)\nEnd Function\nx = R(1)", "error 28: Out of stack space @2"},
    });
}

TEST_F(VbLanguage, Declarations)
{
    check({
        {"Option Explicit\nDim a\na = 1\nout.Print a", "1"},
        {"Option Explicit\nb = 1", "error 500: Variable is undefined: 'b' @2"},
        {"Option Explicit\nSub S\nout.Print c\nEnd Sub\nS", "error 500: Variable is undefined: 'c' @3"},
        {"Const Pi = 3.14, Name = \"n\"\nout.Print Pi & Name", "3.14n"},
        {"Const K = 1\nK = 2", "error 501: Illegal assignment: 'K' @2"},
        {"Private p1\nPublic p2\np1 = 1: p2 = 2\nout.Print p1 + p2", "3"},
        {"Dim a, b(3), c()\nout.Print UBound(b) & IsArray(c)", "3True"},
    });
}

TEST_F(VbLanguage, Arrays)
{
    check({
        {"Dim a(2)\na(0) = \"x\": a(2) = \"z\"\nout.Print a(0) & a(1) & a(2) & UBound(a) & LBound(a)", "xz20"},
        {"Dim m(1, 2)\nm(1, 2) = 5\nout.Print m(1, 2) & UBound(m, 2)", "52"},
        {"Dim a()\nReDim a(2)\na(2) = 1\nReDim Preserve a(4)\nout.Print a(2) & UBound(a)", "14"},
        {"ReDim a(1)\na(0) = 5\nReDim a(3)\nout.Print IsEmpty(a(0))", "True"},
        {"a = Array(1, 2)\nb = a\nb(0) = 9\nout.Print a(0) & b(0)", "19"},
        {"Dim a(1)\na(5) = 1", "error 9: Subscript out of range @2"},
        {"Dim a(2)\nReDim a(5)", "error 10: This array is fixed or temporarily locked @2"},
        {"a = Array(1, 2)\nErase a\nout.Print UBound(a)", "error 9: Subscript out of range @3"},
        {"Dim a(1)\na(0) = 3\nErase a\nout.Print IsEmpty(a(0)) & UBound(a)", "True1"},
        {"x = 1\nout.Print UBound(x)", "error 13: Type mismatch @2"},
        {"a = Array()\nout.Print UBound(a)", "-1"},
        {"Dim g()\nSub Grow\nReDim Preserve g(3)\nEnd Sub\nGrow\nout.Print UBound(g)", "3"},
    });
}

TEST_F(VbLanguage, Classes)
{
    check({
        {"Class Counter\nPrivate n\nPrivate Sub Class_Initialize\nn = 10\nEnd Sub\nPublic Sub Inc\nn = n + 1\nEnd Sub\n"
         "Public Property Get Value\nValue = n\nEnd Property\nEnd Class\nSet c = New Counter\nc.Inc\nc.Inc\nout.Print c.Value",
         "12"},
        {"Class P\nPrivate v\nProperty Let Name(x)\nv = UCase(x)\nEnd Property\nProperty Get Name\nName = v\nEnd Property\nEnd Class\n"
         "Set o = New P\no.Name = \"abc\"\nout.Print o.Name",
         "ABC"},
        {"Class Box\nPublic Item\nProperty Set Obj(o)\nSet Item = o\nEnd Property\nEnd Class\nSet b = New Box\nSet b.Obj = out\nb.Item.Print \"via\"",
         "via"},
        {"Class T\nSub Class_Terminate\nout.Print \"bye\"\nEnd Sub\nEnd Class\nSet t = New T\nSet t = Nothing\nout.Print \"after\"",
         "bye|after"},
        {"Class D\nPublic Default Function Greet(n)\nGreet = \"hi \" & n\nEnd Function\nEnd Class\nSet d = New D\nout.Print d(\"x\")",
         "hi x"},
        {"Class S\nPrivate secret\nEnd Class\nSet s = New S\nx = s.secret", "error 438: Object doesn't support this property or method: 'secret' @5"},
        {"Class M\nPublic a\nFunction Twice\nTwice = Me.a * 2\nEnd Function\nEnd Class\nSet m = New M\nm.a = 4\nout.Print m.Twice & TypeName(m)",
         "8M"},
        {"Class F\nPublic arr(2)\nEnd Class\nSet f = New F\nf.arr(1) = 7\nout.Print f.arr(1) & UBound(f.arr)", "72"},
        {"Set x = New Unknown", "error 429: ActiveX component can't create object: 'Unknown' @1"},
        {"x = New RegExp", "error 438: Object doesn't support this property or method @1"},
        {"Set o = Nothing\no.Foo", "error 91: Object variable not set @2"},
        // "Object required" names the variable that holds no object, in each use of a member.
        {"x = 5\nx.Foo", "error 424: Object required: 'x' @2"},
        {"y = WScript.Echo(1)", "error 424: Object required: 'WScript' @1"},
        {"x = 5\ny = x.Foo", "error 424: Object required: 'x' @2"},
        {"x.Foo = 1", "error 424: Object required: 'x' @1"},
        {"x.Foo(1) = 2", "error 424: Object required: 'x' @1"},
        {"x.Foo 1, 2", "error 424: Object required: 'x' @1"},
        {"Set x = 5", "error 424: Object required @1"},
    });
}

TEST_F(VbLanguage, ErrorHandling)
{
    check({
        {"On Error Resume Next\nx = 1 / 0\nout.Print Err.Number & \" \" & Err.Description\nErr.Clear\nout.Print Err.Number", "11 Division by zero|0"},
        {"On Error Resume Next\nErr.Raise 1000, \"src\", \"custom\"\nout.Print Err.Number & Err.Source & Err.Description", "1000srccustom"},
        {"On Error Resume Next\nx = 1 / 0\nOn Error GoTo 0\nout.Print Err.Number\ny = 1 / 0\nout.Print \"no\"", "0|error 11: Division by zero @5"},
        {"Sub Bad\nx = 1 / 0\nout.Print \"not reached\"\nEnd Sub\nOn Error Resume Next\nBad\nout.Print \"after \" & Err.Number", "after 11"},
        {"Sub Guarded\nOn Error Resume Next\nx = 1 / 0\nout.Print \"inside \" & Err.Number\nEnd Sub\nGuarded\nout.Print \"ok\"", "inside 11|ok"},
        {"Err.Raise vbObjectError + 5", "error -2147221499: Unknown runtime error @1"},
        {"Err.Raise 13", "error 13: Type mismatch @1"},
        {"On Error Resume Next\nx = CreateObject(\"Scripting.FileSystemObject\")\nout.Print Err.Number & \" \" & Err.Description", "429 ActiveX component can't create object"},
        {"x = GetObject(\"winmgmts:\")", "error 429: ActiveX component can't create object @1"},
    });
}

TEST_F(VbLanguage, SyntaxErrors)
{
    check({
        {"x = ", "error 1023: Expected expression @1"},
        {"If x Then\nout.Print 1", "error 1014: Expected 'End' @2"},
        {"x = \"abc", "error 1033: Unterminated string constant @1"},
        {"For i = 1 To 2\nout.Print i", "error 1020: Expected 'Next' @2"},
        {"Do\nx = 1", "error 1019: Expected 'Loop' @2"},
        {"While 1\nx = 1", "error 1018: Expected 'Wend' @2"},
        {"Exit For", "error 1039: Invalid 'exit' statement @1"},
        {"x = 1 2", "error 1025: Expected end of statement @1"},
        {"Sub S\nx = 1\nEnd Function", "error 1016: Expected 'Sub' @3"},
        {"Loop", "error 1038: 'loop' without 'do' @1"},
        {"x = 1 $ 2", "error 1032: Invalid character @1"},
        {"Dim a(x)", "error 1026: Expected integer constant @1"},
        {"out.Print 1\nSelect Case 1\nCase 1\nEnd", "error 1022: Expected 'Select' @4"},
    });
}

TEST_F(VbLanguage, StringFunctions)
{
    check({
        {"out.Print Len(\"abc\") & Left(\"abcdef\", 2) & Right(\"abcdef\", 2) & Mid(\"abcdef\", 2, 3) & Mid(\"abc\", 2)", "3abefbcdbc"},
        {"out.Print InStr(\"hello\", \"l\") & InStr(4, \"hello\", \"l\") & InStr(\"hello\", \"z\") & InStr(1, \"HeLLo\", \"ll\", 1)", "3403"},
        {"out.Print InStrRev(\"a.b.c\", \".\") & InStrRev(\"a.b.c\", \".\", 3)", "42"},
        {"out.Print Replace(\"aXbXc\", \"X\", \"-\") & \" \" & Replace(\"aaa\", \"a\", \"b\", 1, 2) & \" \" & Replace(\"AxA\", \"a\", \"y\", 1, -1, 1)", "a-b-c bba yxy"},
        {"out.Print UCase(\"abcЖ\") & LCase(\"ABCЖ\") & \"[\" & Trim(\"  x  \") & \"][\" & LTrim(\" x \") & \"][\" & RTrim(\" x \") & \"]\"",
         "ABCЖabcж[x][x ][ x]"},
        {"out.Print Space(3) & \"|\" & String(3, \"ab\") & String(2, 65)", "   |aaaAA"},
        {"out.Print StrComp(\"a\", \"b\") & StrComp(\"b\", \"a\") & StrComp(\"A\", \"a\", 1) & StrReverse(\"abc\")", "-110cba"},
        {"out.Print Chr(65) & Asc(\"A\") & AscW(\"Ж\") & ChrW(1046)", "A651046Ж"},
        {"a = Split(\"a,b,,c\", \",\")\nout.Print UBound(a) & a(3) & Join(a, \"-\")", "3ca-b--c"},
        {"a = Split(\"a b c\", \" \", 2)\nout.Print UBound(a) & \"[\" & a(1) & \"]\"", "1[b c]"},
        {"out.Print UBound(Split(\"\")) & Join(Array(1, 2, 3))", "-11 2 3"},
        {"a = Filter(Array(\"apple\", \"banana\", \"cherry\"), \"an\")\nout.Print Join(a, \",\") & \" \" & Join(Filter(Array(\"a\", \"b\"), \"a\", False))", "banana b"},
        {"out.Print IsNull(Left(Null, 1)) & IsNull(Len(Null)) & IsNull(UCase(Null))", "TrueTrueTrue"},
        {"x = Mid(\"abc\", 0)", "error 5: Invalid procedure call or argument @1"},
        {"x = Space(-1)", "error 5: Invalid procedure call or argument @1"},
    });
}

TEST_F(VbLanguage, Conversions)
{
    check({
        {"out.Print Int(2.7) & Int(-2.7) & Fix(-2.7) & Abs(-3) & Sgn(-5) & Sgn(0)", "2-3-23-10"},
        {"out.Print Round(2.5) & Round(3.5) & Round(1.2345, 2) & Round(-1.5)", "241.23-2"},
        {"out.Print Hex(255) & Hex(-1) & Hex(65536) & Oct(8)", "FFFFFF1000010"},
        {"out.Print Sqr(16) & Exp(0) & Log(1) & Sin(0) & Cos(0) & Atn(0) & Tan(0)", "4100100"},
        {"out.Print CStr(1.5) & CStr(-0.25) & CStr(100000000000000000000)", "1.5-0.251E+20"},
        {"out.Print CByte(255) & CLng(-2.5) & CInt(\"  7 \")", "255-27"},
        {"x = CByte(256)", "error 6: Overflow @1"},
        {"x = CLng(\"x\")", "error 13: Type mismatch @1"},
        {"x = CStr(Null)", "error 94: Invalid use of Null @1"},
        {"Randomize 1\nx = Rnd\nout.Print (x >= 0 And x < 1) & (Rnd(0) = Rnd(0))", "TrueTrue"},
        {"a = Rnd(-1): b = Rnd: c = Rnd(-1): d = Rnd\nout.Print (a = c) & (b = d)", "TrueTrue"},
    });
}

TEST_F(VbLanguage, DateFunctions)
{
    check({
        {"d = DateSerial(2024, 2, 29)\nout.Print d & \" \" & Year(d) & Month(d) & Day(d) & Weekday(d)", "29.02.2024 20242295"},
        {"out.Print DateSerial(2024, 13, 1) & \" \" & DateSerial(2024, 3, 0)", "01.01.2025 29.02.2024"},
        {"t = TimeSerial(13, 5, 9)\nout.Print t & \" \" & Hour(t) & Minute(t) & Second(t)", "13:05:09 1359"},
        {"out.Print DateAdd(\"m\", 1, #2024-01-31#) & \" \" & DateAdd(\"d\", -1, #2024-03-01#) & \" \" & DateAdd(\"yyyy\", 1, #2024-02-29#)",
         "29.02.2024 29.02.2024 28.02.2025"},
        {"out.Print DateAdd(\"h\", 25, #2024-01-01#)", "02.01.2024 1:00:00"},
        {"out.Print DateDiff(\"d\", #2024-01-01#, #2024-03-01#) & \" \" & DateDiff(\"m\", #2023-12-31#, #2024-01-01#) & \" \" & DateDiff(\"yyyy\", #2023-12-31#, #2024-01-01#)",
         "60 1 1"},
        {"out.Print DatePart(\"q\", #2024-05-10#) & DatePart(\"y\", #2024-02-01#) & DatePart(\"w\", #2024-02-29#)", "2325"},
        {"out.Print CDate(\"15.03.2024 10:30\") & \" \" & DateValue(\"15.03.2024 10:30\") & \" \" & TimeValue(\"10:30:15\")",
         "15.03.2024 10:30:00 15.03.2024 10:30:15"},
        {"out.Print IsDate(\"31.12.2024\") & IsDate(\"31.13.2024\") & IsDate(\"x\") & IsDate(#2024-01-01#)", "TrueFalseFalseTrue"},
        {"out.Print TypeName(Now) & TypeName(Date) & TypeName(Time) & (Year(Now) > 2000)", "DateDateDateTrue"},
        {"out.Print #2024-01-02# - #2024-01-01# & \" \" & TypeName(#2024-01-01# + 1) & \" \" & (#2024-01-01# + 1)", "1 Date 02.01.2024"},
        {"out.Print FormatDateTime(#2024-03-15 14:05:00#, vbShortDate) & \" \" & FormatDateTime(#2024-03-15 14:05:00#, vbShortTime)", "15.03.2024 14:05"},
        {"x = DateSerial(10000, 1, 1)", "error 5: Invalid procedure call or argument @1"},
    });
}

TEST_F(VbLanguage, Formatting)
{
    check({
        {"out.Print FormatNumber(1234.567) & \"|\" & FormatNumber(0.5, 0) & \"|\" & FormatNumber(-0.25, 1, 0) & \"|\" & FormatNumber(-5, 0, , -1)",
         "1,234.57|1|-.3|(5)"},
        {"out.Print FormatNumber(1234.5, 1, , , 0) & \" \" & FormatPercent(0.256) & \" \" & FormatPercent(1, 0)", "1234.5 25.60% 100%"},
    });
}

TEST_F(VbLanguage, RegExp)
{
    check({
        {"Set r = New RegExp\nr.Pattern = \"\\d+\"\nout.Print r.Test(\"ab12\") & r.Test(\"ab\")", "TrueFalse"},
        {"Set r = New RegExp\nr.Pattern = \"a\"\nr.Global = True\nout.Print r.Replace(\"banana\", \"o\")", "bonono"},
        {"Set r = New RegExp\nr.Pattern = \"a\"\nout.Print r.Replace(\"banana\", \"o\")", "bonana"},
        {"Set r = New RegExp\nr.Pattern = \"(\\w+)@(\\w+)\"\nout.Print r.Replace(\"me@host\", \"$2 at $1 [$&] $$\")", "host at me [me@host] $"},
        {"Set r = New RegExp\nr.Pattern = \"B\"\nr.IgnoreCase = True\nout.Print r.Test(\"abc\") & r.IgnoreCase", "TrueTrue"},
        {"Set r = New RegExp\nr.Pattern = \"(\\d)(x)?\"\nr.Global = True\nSet ms = r.Execute(\"1x 2 3x\")\nout.Print ms.Count\n"
         "For Each m In ms\nout.Print m.FirstIndex & \":\" & m.Value & \":\" & m.Length & \":\" & m.SubMatches(0) & \":\" & IsEmpty(m.SubMatches(1))\nNext",
         "3|0:1x:2:1:False|3:2:1:2:True|5:3x:2:3:False"},
        {"Set r = New RegExp\nr.Pattern = \"x*\"\nr.Global = True\nout.Print r.Execute(\"ab\").Count & r.Replace(\"ab\", \"-\")", "3-a-b-"},
        {"Set r = New RegExp\nr.Pattern = \"(\"\nx = r.Test(\"a\")", "error 5017: Syntax error in regular expression @3"},
        {"Set r = New RegExp\nr.Pattern = \"^b\"\nr.Multiline = True\nout.Print r.Test(\"a\" & vbLf & \"b\")", "True"},
        {"Set r = New RegExp\nout.Print TypeName(r) & TypeName(r.Execute(\"\"))", "IRegExp2IMatchCollection2"},
    });
}

TEST_F(VbLanguage, ExecuteAndEval)
{
    check({
        {"out.Print Eval(\"1 + 2 * 3\") & Eval(\"1 = 1\")", "7True"},
        {"x = 5\nout.Print Eval(\"x * 2\")", "10"},
        {"Execute \"y = 3\"\nout.Print y", "3"},
        {"Sub S\nDim z\nz = 4\nExecute \"z = z + 1\"\nout.Print z\nEnd Sub\nS", "5"},
        {"Sub S\nExecuteGlobal \"Function Dbl(n): Dbl = n * 2: End Function\"\nEnd Sub\nS\nout.Print Dbl(21)", "42"},
        {"Execute \"x = \"", "error 1023: Expected expression @1"},
        {"x = Eval(\"1 +\")", "error 1023: Expected expression @1"},
    });
}

TEST_F(VbLanguage, Constants)
{
    check({
        {"out.Print Len(vbCrLf) & Len(vbTab) & (vbNewLine = vbCrLf) & vbTextCompare & vbString & vbSunday & vbBlue", "21True1811"
                                                                                                                     "6711680"},
        {"vbCrLf = 1", "error 501: Illegal assignment: 'vbCrLf' @1"},
    });
}

TEST_F(VbLanguage, DecimalCommaLocale)
{
    rtl::FormatSettings s = rtl::formatSettings();
    s.decimalSeparator = ',';
    rtl::setFormatSettings(s);
    check({
        {"out.Print 1.5 & \" \" & CDbl(\"2,5\") * 2 & \" \" & CStr(0.25)", "1,5 5 0,25"},
    });
}

} // namespace
