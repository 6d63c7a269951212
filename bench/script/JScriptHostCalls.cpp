// Calls from JScript into host objects, each beside the same work on plain script objects in
// the same run: the price of the proxy and the bridge.
// - A property read, a method call with two arguments and a put (the target for a put: 1 us).
// - Fetching a child object, `L.MapObject(i)` (target: 2 us): over and over from a layer of
//   1,000 objects, and each object of a layer of 200,000 once (a script value made for each).
// - A script that builds a layer of 200,000 ten-vertex polylines (target: within 1.5 times the
//   plain build), beside the same calls made from C++ (the layer's own share), and the same
//   script on plain arrays (target: within 1.3 times a bare QJSEngine running the same text,
//   no pre-pass, no host objects).
#include "docmodel/TMapObjects.h"
#include "platform/com/ComPtr.h"
#include "platform/script/ScriptControl.h"
#include "scriptbase/ScriptObject.h"
#include "scriptbase/VariantHelpers.h"
#include "bench/QtBenchmarkMain.h"

#include <QCoreApplication>
#include <QJSEngine>

#include <memory>

namespace {

class TCounter : public ScriptClass<TCounter> {
public:
    static constexpr UnknownIdResult kUnknownId = UnknownIdResult::Null;
    static std::span<const Member<TCounter>> members()
    {
        static const Member<TCounter> table[] = {
            {1, "Count", MemberKind::Get, "", &TCounter::Count},
            {2, "Sum", MemberKind::Method, "ii", &TCounter::Sum},
        };
        return table;
    }

private:
    void Count(Invocation &call) { call.returnInt(1); }
    void Sum(Invocation &call) { call.returnInt(call.intArg(0) + call.intArg(1)); }
};

constexpr int kLayerObjects = 1000;

const char *const kScripts =
    "function hostReads(n) { var s = 0; for (var i = 0; i < n; ++i) s += counter.Count; return s; }\n"
    "function hostCalls(n) { var s = 0; for (var i = 0; i < n; ++i) s += counter.Sum(i, 1); return s; }\n"
    "function plainReads(n) { var o = { Count: 1 }; var s = 0;"
    " for (var i = 0; i < n; ++i) s += o.Count; return s; }\n"
    "function hostPuts(n) { var o = L.MapObject(0); for (var i = 0; i < n; ++i) o.Color = i; return n; }\n"
    "function plainPuts(n) { var o = { Color: 0 }; for (var i = 0; i < n; ++i) o.Color = i; return n; }\n"
    "function hostFetches(n) { var c = L.Count, o; for (var i = 0; i < n; ++i) o = L.MapObject(i % c); return n; }\n"
    "function hostFirstFetches(n) { var o; for (var i = 0; i < n; ++i) o = L.MapObject(i); return n; }\n"
    "var plainLayer = []; for (var i = 0; i < 1000; ++i) plainLayer.push({ i: i });\n"
    "function plainFetches(n) { var c = plainLayer.length, o;"
    " for (var i = 0; i < n; ++i) o = plainLayer[i % c]; return n; }\n"
    "function hostBuild(n) { for (var i = 0; i < n; ++i) { var o = L.MapObject(L.Add(1));"
    " for (var v = 0; v < 10; ++v) o.AddTop(i * 7 + v * 13, i * 3 - v * 11); } return L.Count; }\n"
    "function plainBuild(n) { var layer = []; for (var i = 0; i < n; ++i) { var o = []; layer.push(o);"
    " for (var v = 0; v < 10; ++v) o.push([i * 7 + v * 13, i * 3 - v * 11]); } return layer.length; }\n";

// A script engine with a counter and a layer of `objects` polylines named L, whose loops
// give the program its turn, as in the environment.
struct ScriptedHosts {
    script::ScriptControl control;
    ComPtr<TMapObjects> layer = ComPtr<TMapObjects>::adopt(new TMapObjects(nullptr, nullptr));
    explicit ScriptedHosts(int objects)
    {
        for (int i = 0; i < objects; ++i) layer->Add(TMapObject::Polyline);
        control.set_Language("JScript");
        control.set_Timeout(-1);
        control.setStepHook([] {});
        auto *counter = new TCounter;
        control.AddObject("counter", counter);
        counter->Release();
        control.AddObject("L", layer.get());
        control.AddCode(kScripts);
    }
};

// Runs `procedure` with `n` each iteration; with `freshHosts`, each iteration gets a new
// engine and layer, made and dropped outside the timing. Reports the time per operation.
void runScript(benchmark::State &state, const char *procedure, int n, bool freshHosts = false,
               int layerObjects = kLayerObjects)
{
    VARIANT arg, result;
    VariantFromInt(&arg, n);
    auto hosts = std::make_unique<ScriptedHosts>(layerObjects);
    for (auto _ : state) {
        if (freshHosts) {
            state.PauseTiming();
            hosts = std::make_unique<ScriptedHosts>(layerObjects);
            state.ResumeTiming();
        }
        if (!hosts->control.Run(procedure, {arg}, &result))
            state.SkipWithError(hosts->control.Error().Description().c_str());
        benchmark::DoNotOptimize(result.lVal);
    }
    hosts.reset(); // the loop's timing has ended
    state.counters["per_op"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}

// The host build's work without a script: the same calls through IDispatch from C++.
void NativeBuildsTenVertexPolylines(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto layer = ComPtr<TMapObjects>::adopt(new TMapObjects(nullptr, nullptr));
        state.ResumeTiming();
        const auto id = [&](IDispatch *o, const char16_t *name) {
            OLECHAR *names[] = {const_cast<OLECHAR *>(reinterpret_cast<const OLECHAR *>(name))};
            DISPID d = 0;
            o->GetIDsOfNames(IID{}, names, 1, 0, &d);
            return d;
        };
        const DISPID add = id(layer.get(), u"Add"), get = id(layer.get(), u"MapObject");
        DISPID addTop = DISPID_UNKNOWN;
        const auto invoke = [](IDispatch *o, DISPID d, std::vector<VARIANT> args, VARIANT *result) {
            DISPPARAMS params{args.data(), nullptr, UINT(args.size()), 0};
            EXCEPINFO info{};
            UINT err = 0;
            o->Invoke(d, IID{}, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, result, &info, &err);
        };
        for (int i = 0; i < n; ++i) {
            VARIANT a, index, object;
            VariantFromInt(&a, 1);
            invoke(layer.get(), add, {a}, &index);
            invoke(layer.get(), get, {index}, &object);
            if (addTop == DISPID_UNKNOWN) addTop = id(object.pdispVal, u"AddTop");
            for (int v = 0; v < 10; ++v) {
                VARIANT x, y, none;
                VariantFromInt(&x, i * 7 + v * 13);
                VariantFromInt(&y, i * 3 - v * 11);
                invoke(object.pdispVal, addTop, {y, x}, &none);
                VariantClear(&none);
            }
            VariantClear(&object);
        }
        state.PauseTiming();
        layer.reset();
        state.ResumeTiming();
    }
}

// The same procedure in a QJSEngine with nothing of ours: the engine's own speed.
void runBare(benchmark::State &state, const char *procedure, int n)
{
    double last = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<QJSEngine>();
        const QJSValue added = engine->evaluate(QString::fromLatin1(kScripts));
        if (added.isError()) state.SkipWithError(qPrintable(added.toString()));
        const QJSValue function = engine->globalObject().property(QString::fromLatin1(procedure));
        state.ResumeTiming();
        last = function.call({n}).toNumber();
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(last);
    state.counters["per_op"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}

constexpr int kCalls = 1000000;

void HostObjectReads(benchmark::State &state) { runScript(state, "hostReads", kCalls); }
void PlainObjectReads(benchmark::State &state) { runScript(state, "plainReads", kCalls); }
void HostMethodCalls(benchmark::State &state) { runScript(state, "hostCalls", kCalls); }
void HostPropertyPuts(benchmark::State &state) { runScript(state, "hostPuts", kCalls); }
void PlainPropertyPuts(benchmark::State &state) { runScript(state, "plainPuts", kCalls); }
void HostChildFetches(benchmark::State &state) { runScript(state, "hostFetches", kCalls); }
void PlainChildFetches(benchmark::State &state) { runScript(state, "plainFetches", kCalls); }
void HostFirstChildFetches(benchmark::State &state)
{
    runScript(state, "hostFirstFetches", int(state.range(0)), true, int(state.range(0)));
}
// per_op: the time per polyline.
void HostBuildsTenVertexPolylines(benchmark::State &state) { runScript(state, "hostBuild", int(state.range(0)), true); }
void PlainBuildsTenVertexPolylines(benchmark::State &state) { runScript(state, "plainBuild", int(state.range(0)), true); }
void BareEngineBuildsTenVertexPolylines(benchmark::State &state) { runBare(state, "plainBuild", int(state.range(0))); }

BENCHMARK(HostObjectReads)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainObjectReads)->Unit(benchmark::kMillisecond);
BENCHMARK(HostMethodCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(HostPropertyPuts)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainPropertyPuts)->Unit(benchmark::kMillisecond);
BENCHMARK(HostChildFetches)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainChildFetches)->Unit(benchmark::kMillisecond);
BENCHMARK(HostFirstChildFetches)->Arg(200000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(HostBuildsTenVertexPolylines)->Arg(200000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainBuildsTenVertexPolylines)->Arg(200000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(NativeBuildsTenVertexPolylines)->Arg(200000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BareEngineBuildsTenVertexPolylines)->Arg(200000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarksUnder<QCoreApplication>(argc, argv);
}
