// BuildModel on networks of 10^5 and 10^6 nodes in comms of 10 nodes, with 1,000 sources:
// target under 1 s for 10^6 and linear growth. Placing 10,000 nodes with SetNodeCoord on a
// page of 10^6 nodes, a tenth of them on existing nodes.
//
// The networks are 1,000 chains of lines placed end to end (node 9 of a line on node 0 of
// the next, linked both ways as placing them links them), each fed by a source at its
// first node, so every spread walks its own chain. They are built as the bytes of the comm
// layers' chunk and read, as a document load makes them.
#include "docmodel/Chunk.h"
#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapCommNode.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TObjectParam.h"
#include "docmodel/TParams.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int kNodesPerComm = 10;
constexpr int kSources = 1000;

void writeNode(ByteWriter &parent, std::int32_t x, std::int32_t y, std::uint32_t flags,
               std::initializer_list<TMapCommLink> links)
{
    parent.writeChildWith([&](ByteStream &stream, std::int64_t position) {
        ChunkWriter w(stream, position, chunktag::CommNode);
        for (std::uint32_t v : {std::uint32_t(x), std::uint32_t(y), flags, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u,
                                0xFFFFFFu, 0u, std::uint32_t(links.size())})
            w.writeUInt32(v);
        for (const TMapCommLink &l : links) {
            w.writeInt32(l.level);
            w.writeInt32(l.comm);
            w.writeInt32(l.node);
            w.writeInt32(l.type);
        }
        return w.finish();
    });
}

// One comm layer of `nodes` nodes in chains of lines, as a comm-layers chunk.
MemoryStream *networkChunk(int nodes)
{
    auto *stream = new MemoryStream;
    auto *shapes = new TMapCommLevels(nullptr, nullptr);
    TMapComms *proto = shapes->get_Layer(shapes->Add());
    const TObjectParam &values = *proto->get_CommObject(proto->Add())->values();
    const int comms = nodes / kNodesPerComm;
    const int chain = comms / kSources;
    ChunkWriter levels(*stream, 0, chunktag::CommLevels);
    levels.writeChildWith([&](ByteStream &s, std::int64_t p) {
        ChunkWriter layer(s, p, chunktag::Comms);
        layer.writeUInt32(1);
        layer.writeChild(*proto->layerSchema());
        layer.writeChild(*proto->layerValues());
        layer.writeChild(*proto->commSchema());
        for (int c = 0; c < comms; ++c) {
            layer.writeChildWith([&](ByteStream &cs, std::int64_t cp) {
                ChunkWriter w(cs, cp, chunktag::Comm);
                for (std::uint32_t v : {0u, 0xFFFFFFu, 1u, 0u, 0x10000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u, 0u})
                    w.writeUInt32(v);
                w.writeInt32(kNodesPerComm);
                const int inChain = c % chain;
                const std::int32_t y = (c / chain) * 10;
                for (int k = 0; k < kNodesPerComm; ++k) {
                    const std::int32_t x = (inChain * (kNodesPerComm - 1) + k) * 10;
                    const bool first = k == 0, last = k == kNodesPerComm - 1;
                    const std::uint32_t flags = TMapCommNode::InitialFlags | (first && inChain == 0 ? nfSource : 0);
                    if (first && inChain > 0)
                        writeNode(w, x, y, flags, {{0, c - 1, kNodesPerComm - 1, ltNop}});
                    else if (last && inChain < chain - 1)
                        writeNode(w, x, y, flags, {{0, c + 1, 0, ltNop}});
                    else
                        writeNode(w, x, y, flags, {});
                }
                w.writeChildWith([](ByteStream &ss, std::int64_t sp) {
                    ChunkWriter states(ss, sp, chunktag::CommStatus);
                    states.writeInt32(0);
                    return states.finish();
                });
                w.writeChild(values);
                return w.finish();
            });
        }
        return layer.finish();
    });
    levels.finish();
    shapes->Release();
    return stream;
}

TMapCommLevels *readNetwork(int nodes)
{
    MemoryStream *bytes = networkChunk(nodes);
    auto *levels = new TMapCommLevels(nullptr, nullptr);
    levels->ReadChunk(*bytes, 0);
    delete bytes;
    return levels;
}

void BM_BuildModel(benchmark::State &state)
{
    TMapCommLevels *levels = readNetwork(int(state.range(0)));
    for (auto _ : state) levels->BuildModel();
    const TMapComms *layer = levels->get_Layer(0);
    const TMapComm *last = layer->get_CommObject(layer->get_Count() - 1);
    if (!last->get_Node(kNodesPerComm - 1)->has(nfActive)) state.SkipWithError("the network was not reached");
    state.counters["nodes"] = double(state.range(0));
    levels->Release();
}
BENCHMARK(BM_BuildModel)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// 10,000 nodes of new lines of 10, every tenth on a node of the network.
void BM_PlaceNodes(benchmark::State &state)
{
    TMapCommLevels *levels = readNetwork(1'000'000);
    TMapComms *layer = levels->get_Layer(0);
    const int before = layer->get_Count();
    for (auto _ : state) {
        for (int i = 0; i < 10'000; ++i) {
            if (i % kNodesPerComm == 0) layer->Add();
            TMapComm *comm = layer->get_CommObject(layer->get_Count() - 1);
            if (i % 10 == 9) comm->AddNode((i % 9) * 10, (i / 10) * 10); // on a network node
            else comm->AddNode(-1000 - i, -1000 - i);
        }
    }
    if (layer->get_CommObject(before)->get_Node(9)->get_LinksCount() != 1) state.SkipWithError("a node placed on the network was not linked");
    levels->Release();
}
BENCHMARK(BM_PlaceNodes)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
