// Property reads of a host object from JScript, beside the same reads of a plain script object
// in the same run: the price of the proxy and the bridge.
#include "platform/script/ScriptControl.h"
#include "scriptbase/ScriptObject.h"
#include "scriptbase/VariantHelpers.h"
#include "bench/QtBenchmarkMain.h"

#include <QCoreApplication>

namespace {

class TCounter : public ScriptClass<TCounter> {
public:
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;
    static std::span<const Member<TCounter>> members()
    {
        static const Member<TCounter> table[] = {
            {1, "Count", MemberKind::Get, "", &TCounter::Count},
        };
        return table;
    }

private:
    void Count(Invocation &call) { call.returnInt(1); }
};

constexpr int kReads = 1000000;

void runReads(benchmark::State &state, const char *procedure)
{
    script::ScriptControl control;
    control.set_Language("JScript");
    control.set_Timeout(-1);
    auto *counter = new TCounter;
    control.AddObject("counter", counter);
    counter->Release();
    control.AddCode("function hostReads(n) { var s = 0; for (var i = 0; i < n; ++i) s += counter.Count; return s; }\n"
                    "function plainReads(n) { var o = { Count: 1 }; var s = 0;"
                    " for (var i = 0; i < n; ++i) s += o.Count; return s; }\n");
    VARIANT n, result;
    VariantFromInt(&n, kReads);
    for (auto _ : state) {
        if (!control.Run(procedure, {n}, &result)) state.SkipWithError(control.Error().Description().c_str());
        benchmark::DoNotOptimize(result.lVal);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}

void HostObjectReads(benchmark::State &state) { runReads(state, "hostReads"); }
void PlainObjectReads(benchmark::State &state) { runReads(state, "plainReads"); }

BENCHMARK(HostObjectReads)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainObjectReads)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarksUnder<QCoreApplication>(argc, argv);
}
