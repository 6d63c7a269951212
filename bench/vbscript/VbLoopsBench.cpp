// The same loop-heavy program in VBScript (our interpreter) and in JScript (QJSEngine),
// through the Script Control: integer arithmetic, array access and string concatenation,
// 10,000,000 loop steps in all.
#include "platform/script/ScriptControl.h"
#include "bench/QtBenchmarkMain.h"

#include <QCoreApplication>

#include <string>

namespace {

const char *const kVbProgram = R"(
Function Work()
    Dim i, total, a(99), s, n
    total = 0
    For i = 0 To 3999999
        total = (total + i * 3) Mod 1000003
    Next
    For i = 0 To 3999999
        a(i Mod 100) = (a(i Mod 100) + i) Mod 1000
    Next
    s = ""
    n = 0
    For i = 0 To 1999999
        If i Mod 100 = 0 Then
            n = n + Len(s)
            s = ""
        End If
        s = s & "x"
    Next
    Work = total + a(5) + n
End Function
)";

const char *const kJsProgram = R"(
function Work() {
    var i, total = 0, a = [], s, n;
    for (i = 0; i < 100; i++) a[i] = 0;
    for (i = 0; i <= 3999999; i++)
        total = (total + i * 3) % 1000003;
    for (i = 0; i <= 3999999; i++)
        a[i % 100] = (a[i % 100] + i) % 1000;
    s = "";
    n = 0;
    for (i = 0; i <= 1999999; i++) {
        if (i % 100 == 0) {
            n = n + s.length;
            s = "";
        }
        s = s + "x";
    }
    return total + a[5] + n;
}
)";

void runProgram(benchmark::State &state, const char *language, const char *program)
{
    script::ScriptControl control;
    control.set_Language(language);
    control.set_Timeout(-1);
    if (!control.AddCode(program)) {
        state.SkipWithError(control.Error().Description().c_str());
        return;
    }
    for (auto _ : state) {
        VARIANT result;
        if (!control.Run("Work", {}, &result)) {
            state.SkipWithError(control.Error().Description().c_str());
            return;
        }
        benchmark::DoNotOptimize(result.lVal);
        VariantClear(&result);
    }
    state.SetItemsProcessed(state.iterations() * 10000000);
}

void BM_VBScriptLoops(benchmark::State &state) { runProgram(state, "VBScript", kVbProgram); }
void BM_JScriptLoops(benchmark::State &state) { runProgram(state, "JScript", kJsProgram); }

BENCHMARK(BM_VBScriptLoops)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JScriptLoops)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarksUnder<QCoreApplication>(argc, argv);
}
