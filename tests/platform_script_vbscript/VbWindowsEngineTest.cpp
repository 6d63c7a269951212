// Forms and results of the Windows engine that scripts written for it rely on: keywords right
// after a hex literal, Consts that exist before their line runs, Me outside classes, the
// subtypes of the constants, the error numbers the host sees, ReDim of fixed arrays, Escape and
// Unescape, MsgBox and InputBox, and GetRef.
#include "VbCases.h"

#include "platform/script/ScriptBoxes.h"
#include "platform/script/ScriptControl.h"
#include "platform/text/Cp1251.h"

#include <QLocale>

#include <memory>
#include <optional>

namespace {

TEST_F(VbLanguage, KeywordsRightAfterARadixLiteral)
{
    check({
        {"out.Print (&h01or&h02)", "3"},
        {"out.Print &hFFor 1", "255"},
        {"out.Print &h1And 3", "1"},                // "1A" would be a longer number, "nd" no word
        {"out.Print &O17or 1", "15"},
        {"out.Print &h10&or 1", "17"},              // after the "&" suffix
        {"out.Print &hF0&And&hFF", "240"},
        {"out.Print &h7Mod 4 & \" \" & (&h3Xor&h5) & \" \" & (&hEEqv&hE)", "3 6 -1"},
        {"For i = &h1To&h3Step 1: s = s & i: Next\nout.Print s", "123"},
        {"If &h1Then out.Print \"then\"", "then"},
        {"out.Print TypeName(&h1And 3) & TypeName(&hFFFFFor 1)", "IntegerLong"},
        // A name after "&" stays a name ("s &hi", "s &hello").
        {"hi = 1: hello = 2\nout.Print \"a\" &hi & \"b\" &hello", "a1b2"},
    });
}

TEST_F(VbLanguage, ConstsExistBeforeTheirLineRuns)
{
    check({
        {"If False Then Const c = \"s\"\nout.Print c", "s"},
        {"out.Print early\nConst early = 7", "7"},
        {"If False Then\nConst n = -5\nEnd If\nout.Print n + 1", "-4"},
        {"Sub S\nIf False Then Const k = 2\nout.Print k\nEnd Sub\nS", "2"},
        {"Sub S\nout.Print k\nConst k = \"local\"\nEnd Sub\nS", "local"},
        {"If False Then Const c = 1\nc = 2", "error 501: Illegal assignment: 'c' @2"},
    });
}

TEST_F(VbLanguage, MeOutsideClassesIsTheScript)
{
    check({
        {"Sub Hello(who)\nout.Print \"hello \" & who\nEnd Sub\nMe.Hello \"me\"\nCall Me.Hello(\"call\")", "hello me|hello call"},
        {"Function Twice(n)\nTwice = n * 2\nEnd Function\nout.Print Me.Twice(4)", "8"},
        {"x = 4\nout.Print Me.x\nMe.x = 5\nout.Print x", "4|5"},
        {"Dim a(2)\na(1) = \"one\"\nout.Print Me.a(1)", "one"},
        {"out.Print TypeName(Me) & \" \" & IsObject(Me) & \" \" & (Me Is Me)", "Object True True"},
        {"Sub S\nout.Print TypeName(Me)\nEnd Sub\nS", "Object"},
        {"Const k = 1\nMe.k = 2", "error 501: Illegal assignment: 'k' @2"},
        {"x = Me.Missing", "error 438: Object doesn't support this property or method: 'Missing' @1"},
        // Inside a class, Me is the instance as before.
        {"Class C\nPublic v\nSub SetV\nMe.v = 3\nEnd Sub\nEnd Class\nSet o = New C\no.SetV\nout.Print o.v & TypeName(o)", "3C"},
    });
}

TEST_F(VbLanguage, ConstantSubtypes)
{
    check({
        {"out.Print TypeName(vbMsgBoxHelpButton) & \" \" & vbMsgBoxHelpButton", "Long 16384"},
        {"out.Print TypeName(vbMsgBoxSetForeground) & TypeName(vbMsgBoxRight) & TypeName(vbMsgBoxRtlReading)", "LongLongLong"},
        {"out.Print TypeName(vbObjectError) & TypeName(vbRed) & TypeName(vbWhite) & TypeName(vbBlack)", "LongLongLongLong"},
        {"out.Print TypeName(vbOKOnly) & TypeName(vbYesNo) & TypeName(vbCritical) & TypeName(vbDefaultButton4)",
         "IntegerIntegerIntegerInteger"},
        {"out.Print TypeName(vbSystemModal) & TypeName(vbOK) & TypeName(vbNo) & TypeName(vbSunday)",
         "IntegerIntegerIntegerInteger"},
        {"out.Print TypeName(vbTrue) & TypeName(vbUseDefault) & TypeName(vbArray) & TypeName(vbTextCompare)",
         "IntegerIntegerIntegerInteger"},
        {"out.Print TypeName(vbCrLf) & TypeName(vbNullChar) & TypeName(vbGeneralDate)", "StringStringInteger"},
    });
}

TEST_F(VbLanguage, ArgumentErrorNumbers)
{
    checkOutcomes({
             Case{"x = InStrRev(\"abc\", \"b\", Null)", "94"}, Case{"x = InStrRev(\"abc\", \"b\", 1, Null)", "94"},
             Case{"x = InStrRev(\"abc\", \"b\", \"x\")", "13"}, Case{"x = InStrRev(\"abc\", \"b\", 0)", "5"},
             Case{"x = InStrRev(\"abc\", \"b\", -2)", "5"}, Case{"x = InStrRev(\"abc\", \"b\", 1, 2)", "5"},
             Case{"x = InStrRev(Null, \"b\", 0)", "5"}, Case{"x = InStrRev(Null, \"b\")", "Null"},
             Case{"x = Mid(\"abc\", Null)", "94"}, Case{"x = Mid(\"abc\", 1, Null)", "94"}, Case{"x = Mid(\"abc\", 0)", "5"},
             Case{"x = Mid(\"abc\", 1, -1)", "5"}, Case{"x = Mid(Null, 0)", "5"}, Case{"x = Mid(\"abc\", \"x\")", "13"},
             Case{"x = Mid(Null, 1)", "Null"},
             Case{"x = MonthName(Null)", "94"}, Case{"x = MonthName(0)", "5"}, Case{"x = MonthName(12.6)", "5"},
             Case{"x = MonthName(\"x\")", "13"}, Case{"x = MonthName(1, Null)", "94"},
             Case{"Randomize Null", "94"}, Case{"Randomize \"x\"", "13"},
         });
}

TEST_F(VbLanguage, ReDimOfFixedAndDynamicArrays)
{
    checkOutcomes({
        // An array declared with bounds is fixed (10): a new array over it is refused before its
        // bounds are read, a resize in place (Preserve) after, so only a text bound there is a
        // type mismatch first.
        {"Dim a(2)\nReDim a(3)", "10"}, {"Dim a(2)\nReDim a(\"abc\")", "10"}, {"Dim a(2)\nReDim a(Null)", "10"},
        {"Dim a(2)\nReDim a(-2)", "10"}, {"Dim a(2)\nReDim Preserve a(3)", "10"}, {"Dim a(2)\nReDim Preserve a(2)", "10"},
        {"Dim a(2)\nReDim Preserve a(-2)", "10"}, {"Dim a(2, 2)\nReDim Preserve a(2, 4)", "10"},
        {"Dim a(2)\nReDim Preserve a(\"abc\")", "13"}, {"Dim a(2)\nReDim Preserve a(Null)", "5"},
        {"Sub S\nDim l(1)\nReDim Preserve l(4)\nEnd Sub\nS", "10"}, {"Sub S\nDim l(1)\nReDim l(\"x\")\nEnd Sub\nS", "10"},
        // A dynamic array, or a variable that holds none, reads its bounds and is resized.
        {"ReDim b(\"x\")", "13"}, {"ReDim b(Null)", "5"}, {"ReDim b(-2)", "9"}, {"ReDim b(2)\nx = UBound(b)", "Long"},
        {"Dim c()\nReDim c(\"x\")", "13"}, {"Dim c()\nReDim Preserve c(\"x\")", "13"}, {"Dim c()\nReDim Preserve c(3)\nx = c", "Variant()"},
        {"ReDim c(2)\nReDim Preserve c(\"abc\")", "13"}, {"ReDim c(2, 2)\nReDim Preserve c(3, 2)", "9"},
        {"x = 5\nReDim x(1)\nx = UBound(x)", "Long"},
        // Only an array in use (an element passed by reference) is temporarily locked.
        {"ReDim g(2)\nSub Grow(e)\nReDim Preserve g(5)\nEnd Sub\nGrow g(1)", "10"},
        {"ReDim g(2)\nSub Grow(e)\nReDim g(5)\nEnd Sub\nGrow g(1)", "10"},
        {"ReDim g(2)\nSub Grow(e)\nReDim Preserve g(5)\nEnd Sub\nGrow (g(1))\nx = UBound(g)", "Long"},
    });
    check({
        // A refused ReDim leaves the array as it was.
        {"Dim a(2)\na(1) = 7\nOn Error Resume Next\nReDim Preserve a(5)\nout.Print Err.Number & \" \" & UBound(a) & a(1)", "10 27"},
        {"Dim a(2)\na(1) = 7\nOn Error Resume Next\nReDim a(5)\nout.Print Err.Number & \" \" & UBound(a) & a(1)", "10 27"},
        {"ReDim d(1)\nd(1) = \"kept\"\nReDim Preserve d(3)\nout.Print d(1) & UBound(d)", "kept3"},
        {"Dim a(2)\nReDim a(\"abc\")", "error 10: This array is fixed or temporarily locked @2"},
    });
}

TEST_F(VbLanguage, EscapeAndUnescape)
{
    check({
        // Letters, digits and @*_+-./ stay; every other character below 256 is %XX.
        {"out.Print Escape(\"AZaz09@*_+-./\")", "AZaz09@*_+-./"},
        {"out.Print Escape(\"Hello World!\") & \" \" & Escape(\"a&b=c?d#e\")", "Hello%20World%21 a%26b%3Dc%3Fd%23e"},
        {"out.Print Escape(\" \"\"'<>%~`,:;()[]{}|\\^$\")",
         "%20%22%27%3C%3E%25%7E%60%2C%3A%3B%28%29%5B%5D%7B%7D%7C%5C%5E%24"},
        {"out.Print Escape(vbCrLf & vbTab & Chr(0) & Chr(127))", "%0D%0A%09%00%7F"},
        // Latin-1 characters are %XX of their Unicode value, the others %uXXXX.
        {"out.Print Escape(\"©«»°±µ§\" & ChrW(160))", "%A9%AB%BB%B0%B1%B5%A7%A0"},
        {"out.Print Escape(\"Привет\")", "%u041F%u0440%u0438%u0432%u0435%u0442"},
        {"out.Print Escape(\"Ёё€№\")", "%u0401%u0451%u20AC%u2116"},
        {"out.Print Escape(\"Карта №5.vmd\")", "%u041A%u0430%u0440%u0442%u0430%20%u21165.vmd"},
        // Unescape reads both forms back, in either case of hex digit.
        {"out.Print Unescape(\"Hello%20World%21\") & Unescape(\"%3d%3D\")", "Hello World!=="},
        {"out.Print Unescape(\"%A9%ab%BB\") & Unescape(\"%u041F%u0440%u0438%u0432%u0435%u0442\")", "©«»Привет"},
        {"out.Print Unescape(\"%u043f%u20ac%u00411\")", "п€A1"},
        {"out.Print Unescape(\"a+b\") & \" \" & Unescape(\"plain\")", "a+b plain"},
        {"For i = 0 To 255: s = s & Chr(i): Next\nout.Print (Unescape(Escape(s)) = s) & \" \" & Len(Escape(s))", "True 966"},
        // A text keeps the code page's characters: a surrogate pair is two units it cannot hold.
        {"s = Unescape(\"%uD83D%uDE00\")\nout.Print Len(s) & \" \" & s & \" \" & Escape(s)", "2 ?? %3F%3F"},
        {"out.Print Unescape(\"%E9%u00E9\") & Escape(ChrW(233))", "??%3F"},
        // A '%' that starts neither form stays as it is.
        {"out.Print Unescape(\"100%\") & \" \" & Unescape(\"%\") & \" \" & Unescape(\"%4\") & \" \" & Unescape(\"%G1\")", "100% % %4 %G1"},
        {"out.Print Unescape(\"%u12\") & \" \" & Unescape(\"%u12G4\") & \" \" & Unescape(\"%u\") & \" \" & Unescape(\"%x41\")", "%u12 %u12G4 %u %x41"},
        {"out.Print Unescape(\"%%41\") & \" \" & Unescape(\"%u%41\") & \" \" & Unescape(\"%2\") & \"|\"", "%A %uA %2|"},
        // Null gives Null; Empty and other values are their text.
        {"out.Print TypeName(Escape(Null)) & TypeName(Unescape(Null))", "NullNull"},
        {"out.Print TypeName(Escape(Empty)) & Len(Escape(Empty)) & Len(Unescape(Empty))", "String00"},
        {"out.Print Escape(12.5) & Escape(True) & Escape(-3)", "12.5True-3"},
        {"x = Escape()", "error 450: Wrong number of arguments or invalid property assignment: 'Escape' @1"},
    });
    checkOutcomes({
        {"x = Escape(\"a\", \"b\")", "450"}, {"x = Unescape()", "450"}, {"x = Escape(Array(1))", "13"},
        {"x = Unescape(\"%41\")", "String"}, {"Escape \"a\"", "Empty"},
    });
}

TEST_F(VbLanguage, ByteLengthAndFirstByte)
{
    check({
        // A text's bytes are those of its UTF-16 form, two to a character.
        {"out.Print LenB(\"abc\") & \" \" & LenB(\"\") & \" \" & LenB(\"Жук\") & \" \" & LenB(123) & \" \" & LenB(Empty)", "6 0 6 6 0"},
        {"s = \"\"\nIf LenB(s) = 0 Then out.Print \"empty\"", "empty"},
        {"out.Print AscB(\"A\") & \" \" & AscB(\"Ж\") & \" \" & AscB(\"€\") & \" \" & AscB(\"©z\")", "65 22 172 169"},
        {"out.Print TypeName(LenB(Null)) & \" \" & TypeName(LenB(\"a\"))", "Null Long"},
    });
    checkOutcomes({{"x = AscB(\"\")", "5"}, {"x = AscB(Null)", "94"}, {"x = LenB()", "450"}});
}

TEST_F(VbLanguage, DateTextsNameTheirMonth)
{
    check({
        // A month may be named in full or shortened, in any case, with its day and year around it.
        {"out.Print DateValue(\"January 5, 2009\") & \" \" & CDate(\"5 Jan 2009\") & \" \" & CDate(\"2009 Jan 5\")",
         "05.01.2009 05.01.2009 05.01.2009"},
        {"out.Print CDate(\"5-Jan-2009 10:30\") & \" \" & CDate(\"Sep. 5, 09 4:35 PM\") & \" \" & CDate(\"5 SEPTEMBER 1999\")",
         "05.01.2009 10:30:00 05.09.2009 16:35:00 05.09.1999"},
        // A weekday's name says nothing more; a year alone is its month's first day.
        {"out.Print CDate(\"Monday, January 05, 2009\") & \" \" & CDate(\"Dec 2010\")", "05.01.2009 01.12.2010"},
        {"out.Print IsDate(\"Feb 28, 2009\") & IsDate(\"Feb 30, 2009\") & IsDate(\"January\") & IsDate(\"Foo 5, 2009\") & "
         "IsDate(\"Jan Feb 5\") & IsDate(\"Jan 5 2009 10\")",
         "TrueFalseFalseFalseFalseFalse"},
        {"out.Print Year(\"March 1, 2024\") & Month(\"1 Nov 2024\") & Day(\"Nov 30 2024\")", "20241130"},
    });
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    check({
        // The locale's own names count too, in either grammatical form, and English ones still do.
        {"out.Print CDate(\"5 января 2009\") & \" \" & CDate(\"5 январь 2009\") & \" \" & CDate(\"понедельник, 5 янв. 2009\")",
         "05.01.2009 05.01.2009 05.01.2009"},
        {"out.Print CDate(\"Jan 5, 2009\") & \" \" & IsDate(\"5 Январ 2009\")", "05.01.2009 False"},
    });
    QLocale::setDefault(saved);
}

TEST_F(VbLanguage, DatePartWeekOfYearRules)
{
    auto weeks = [](const char *dates, const char *args) {
        return std::string("For Each d In Array(") + dates + ")\ns = s & DatePart(\"ww\", d" + args + ") & \" \"\nNext\nout.Print s";
    };
    check({
        // Week 1 holds 1 January unless told otherwise; the year's last days count on to 53 or 54.
        {weeks("#1/1/2009#, #1/4/2009#, #12/31/2009#, #12/31/2000#", "").c_str(), "1 2 53 54 "},
        {weeks("#1/1/2009#, #1/4/2009#, #1/5/2009#, #12/31/2009#", ", vbMonday, vbUseSystem").c_str(), "1 1 2 53 "},
        // The first week with four days of the year (ISO weeks with Monday first): days before it
        // are in the year before's last week, and the last days of a year may be in the next one's first.
        {weeks("#1/1/2010#, #1/3/2010#, #1/4/2010#, #12/31/2009#, #12/28/2008#, #12/29/2008#, #12/31/2003#, #6/15/2015#",
               ", vbMonday, vbFirstFourDays").c_str(),
         "53 53 1 53 52 1 1 25 "},
        {weeks("#1/1/2009#, #1/4/2009#", ", vbSunday, vbFirstFourDays").c_str(), "53 1 "},
        // The first full week.
        {weeks("#1/1/2010#, #1/4/2010#, #1/2/2010#, #1/3/2010#", ", vbMonday, vbFirstFullWeek").c_str(), "52 1 52 52 "},
        {weeks("#1/2/2010#, #1/3/2010#", ", vbSunday, vbFirstFullWeek").c_str(), "52 1 "},
        // At the ends of the range.
        {weeks("#1/1/100#, #12/31/9999#", ", vbMonday, vbFirstFourDays").c_str(), "53 52 "},
    });
    checkOutcomes({
        {"x = DatePart(\"ww\", #1/1/2010#, vbMonday, 4)", "5"}, {"x = DatePart(\"ww\", #1/1/2010#, vbMonday, -1)", "5"},
        {"x = DatePart(\"ww\", #1/1/2010#, vbMonday, Null)", "94"}, {"x = DatePart(\"d\", #1/1/2010#, 1, 4)", "5"},
        {"x = DatePart(\"ww\", #1/1/2010#, vbMonday, vbFirstFullWeek)", "Integer"},
    });
}

TEST_F(VbLanguage, ScriptEngineNamesItself)
{
    check({
        {"out.Print ScriptEngine() & \" \" & ScriptEngineMajorVersion() & \".\" & ScriptEngineMinorVersion()", "VBScript 5.8"},
        {"out.Print TypeName(ScriptEngineBuildVersion()) & (ScriptEngineBuildVersion() > 0)", "LongTrue"},
    });
}

TEST(VbErrors, TheHostSeesVBScriptNumbersInTheirFacility)
{
    script::ScriptControl control;
    ASSERT_TRUE(control.set_Language("VBScript"));
    struct Raised {
        const char *code;
        HRESULT number;
    };
    for (const Raised r : {Raised{"Err.Raise 28", HRESULT(0x800A001Cu)}, Raised{"x = 1 / 0", HRESULT(0x800A000Bu)},
                           Raised{"Err.Raise vbObjectError + 5", HRESULT(0x80040005u)}, Raised{"x = (", HRESULT(0x800A03FFu)}}) {
        EXPECT_FALSE(control.AddCode(r.code)) << r.code;
        EXPECT_EQ(control.Error().Number(), r.number) << r.code;
    }
    // Inside the script the number stays VBScript's own.
    auto *out = new TTestHost;
    ASSERT_TRUE(control.AddObject("out", out));
    ASSERT_TRUE(control.AddCode("On Error Resume Next\nErr.Raise 28\nout.Print Err.Number"));
    EXPECT_EQ(out->printed, std::vector<std::string>{"28"});
    out->Release();
}

// Records each box and answers with the next answer.
class RecordingBoxes : public script::ScriptBoxes {
public:
    std::int32_t messageBox(const std::string &prompt, std::int32_t buttons,
                            const std::optional<std::string> &title) override
    {
        shown.push_back("MsgBox " + prompt + " " + std::to_string(buttons) + " " + title.value_or("(none)"));
        return answer;
    }
    std::string inputBox(const std::string &prompt, const std::optional<std::string> &title,
                         const std::string &defaultText) override
    {
        shown.push_back("InputBox " + prompt + " " + title.value_or("(none)") + " " + defaultText);
        return typed;
    }
    std::vector<std::string> shown;
    std::int32_t answer = 7;
    std::string typed = "typed";
};

TEST(VbBoxes, MsgBoxAndInputBoxGoToTheProgramsBoxes)
{
    script::ScriptControl control;
    RecordingBoxes boxes;
    control.setBoxes(&boxes);
    ASSERT_TRUE(control.set_Language("VBScript")); // the boxes stay with a new engine
    auto *out = new TTestHost;
    ASSERT_TRUE(control.AddObject("out", out));
    ASSERT_TRUE(control.AddCode("r = MsgBox(\"Delete?\", vbYesNo + vbQuestion, \"Files\")\n"
                                "out.Print r & TypeName(r) & (r = vbNo)\n"
                                "MsgBox \"Done\"\n"
                                "out.Print InputBox(\"Name?\", \"Who\", \"nobody\") & \"|\" & InputBox(\"Age?\")"))
        << control.Error().Description();
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{"MsgBox Delete? 36 Files", "MsgBox Done 0 (none)",
                                                     "InputBox Name? Who nobody", "InputBox Age? (none) "}));
    EXPECT_EQ(out->printed, (std::vector<std::string>{"7IntegerTrue", "typed|typed"}));
    EXPECT_FALSE(control.AddCode("MsgBox"));
    EXPECT_FALSE(control.AddCode("x = MsgBox(Null)"));
    EXPECT_EQ(control.Error().Number(), HRESULT(0x800A005Eu)); // invalid use of Null
    out->Release();
}

TEST_F(VbLanguage, WithoutAProgramTheFirstButtonAnswers)
{
    check({
        {"out.Print MsgBox(\"q\") & MsgBox(\"q\", vbOKCancel) & MsgBox(\"q\", vbAbortRetryIgnore) & "
         "MsgBox(\"q\", vbYesNoCancel) & MsgBox(\"q\", vbYesNo + vbCritical) & MsgBox(\"q\", vbRetryCancel)",
         "113664"},
        {"out.Print InputBox(\"p\", \"t\", \"default\") & \"|\" & InputBox(\"p\") & \"|\"", "default||"},
    });
}

TEST_F(VbLanguage, GetRefCallsTheProcedure)
{
    check({
        {"Function Twice(n)\nTwice = n * 2\nEnd Function\nSet f = GetRef(\"twice\")\nout.Print f(21) & TypeName(f)", "42Object"},
        {"Sub Hi(a)\nout.Print \"hi \" & a\nEnd Sub\nSet g = GetRef(\"Hi\")\ng \"there\"\nCall g(\"again\")", "hi there|hi again"},
        {"Function Seven\nSeven = 7\nEnd Function\nSet f = GetRef(\"Seven\")\nout.Print f()", "7"},
        {"Sub Later\nout.Print \"defined below\"\nEnd Sub\nSet f = GetRef(\"Later\")\nf", "defined below"},
        {"Set f = GetRef(\"Missing\")", "error 5: Invalid procedure call or argument @1"},
        {"Sub One(a)\nEnd Sub\nSet f = GetRef(\"One\")\nf", "error 450: Wrong number of arguments or invalid property assignment: 'One' @4"},
    });
}

TEST(VbGetRef, AHostCallsTheReferenceAsAnEventHandler)
{
    auto engine = std::make_unique<script::VbScriptEngine>();
    auto *out = new TTestHost;
    engine->addObject("out", out, false);
    script::ScriptError error;
    ASSERT_TRUE(engine->addCode("Sub OnClick(x, y)\nout.Print \"click \" & x & \",\" & y\nEnd Sub\n"
                               "Set out.Value = GetRef(\"OnClick\")",
                               error))
        << error.description;
    ASSERT_EQ(out->value.vt, VT_DISPATCH);
    VARIANT args[2];
    args[0].vt = VT_I4;
    args[0].lVal = 20; // the last argument
    args[1].vt = VT_I4;
    args[1].lVal = 10;
    DISPPARAMS params{args, nullptr, 2, 0};
    EXPECT_EQ(out->value.pdispVal->Invoke(DISPID_VALUE, IID_IDispatch, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(out->printed, std::vector<std::string>{"click 10,20"});
    // The reference outlives no engine: once it is gone the call is refused.
    IDispatch *handler = out->value.pdispVal;
    handler->AddRef();
    out->Release();
    engine.reset();
    EXPECT_EQ(handler->Invoke(DISPID_VALUE, IID_IDispatch, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
              E_UNEXPECTED);
    handler->Release();
}

} // namespace
