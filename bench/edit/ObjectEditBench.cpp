// Growing polylines one vertex at a time. Each figure stands beside the plain container or
// script array that holds the same vertices, so the ratio is the price of the object.
// - AddTop on one polyline of 5,000 and of 200,000 vertices: the time per vertex must not
//   grow with the length (the bounds follow each vertex, the vertices are not rescanned).
// - The same from JScript (a whole layer built from JScript is in bench/script).
#include "docmodel/TMapObject.h"
#include "docmodel/TMapObjects.h"
#include "platform/com/ComPtr.h"
#include "platform/script/ScriptControl.h"
#include "scriptbase/VariantHelpers.h"
#include "bench/QtBenchmarkMain.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace {

void setVertices(benchmark::State &state) { state.SetItemsProcessed(state.iterations() * state.range(0)); }

void BM_AddTopToOnePolyline(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        auto *layer = new TMapObjects(nullptr, nullptr);
        TMapObject *line = layer->get_MapObject(layer->Add(TMapObject::Polyline));
        for (int v = 0; v < count; ++v) line->AddTop(v * 7 % 1000, v * 13 % 1000);
        benchmark::DoNotOptimize(line->width());
        layer->Release();
    }
    setVertices(state);
}
BENCHMARK(BM_AddTopToOnePolyline)->Arg(5000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_PushBackToAPlainVector(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        std::vector<TMapObject::Vertex> vertices;
        for (int v = 0; v < count; ++v) vertices.push_back({v * 7 % 1000, v * 13 % 1000});
        benchmark::DoNotOptimize(vertices.data());
    }
    setVertices(state);
}
BENCHMARK(BM_PushBackToAPlainVector)->Arg(5000)->Arg(200000)->Unit(benchmark::kMillisecond);

const char *const kScripts =
    "function addTops(n) { var o = L.MapObject(L.Add(1));"
    " for (var v = 0; v < n; ++v) o.AddTop(v * 7 % 1000, v * 13 % 1000); return o.TopsCount; }\n"
    "function arrayPushes(n) { var a = [];"
    " for (var v = 0; v < n; ++v) a.push([v * 7 % 1000, v * 13 % 1000]); return a.length; }\n";

// A script engine with a fresh layer named L.
struct ScriptedLayer {
    script::ScriptControl control;
    ComPtr<TMapObjects> layer = ComPtr<TMapObjects>::adopt(new TMapObjects(nullptr, nullptr));
    ScriptedLayer()
    {
        control.set_Language("JScript");
        control.set_Timeout(-1);
        control.AddObject("L", layer.get());
        control.AddCode(kScripts);
    }
};

// Runs `procedure` with `n` each iteration; making and dropping the engine and the layer
// are not timed.
void runScript(benchmark::State &state, const char *procedure, int n)
{
    VARIANT arg, result;
    VariantFromInt(&arg, n);
    for (auto _ : state) {
        state.PauseTiming();
        auto scripted = std::make_unique<ScriptedLayer>();
        state.ResumeTiming();
        if (!scripted->control.Run(procedure, {arg}, &result))
            state.SkipWithError(scripted->control.Error().Description().c_str());
        benchmark::DoNotOptimize(result.lVal);
        state.PauseTiming();
        scripted.reset();
        state.ResumeTiming();
    }
}

void BM_ScriptAddTopToOnePolyline(benchmark::State &state)
{
    runScript(state, "addTops", int(state.range(0)));
    setVertices(state);
}
BENCHMARK(BM_ScriptAddTopToOnePolyline)->Arg(5000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_ScriptPushToAPlainArray(benchmark::State &state)
{
    runScript(state, "arrayPushes", int(state.range(0)));
    setVertices(state);
}
BENCHMARK(BM_ScriptPushToAPlainArray)->Arg(5000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarksUnder<QCoreApplication>(argc, argv);
}
