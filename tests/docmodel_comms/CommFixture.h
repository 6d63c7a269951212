// Comm networks made for the tests: a comm-mark library, a collection of comm layers on it
// (no page), and short ways to add lines and devices and to read
// links back.
#pragma once

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapCommNode.h"
#include "docmodel/TMapCommStatus.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

using Links = std::vector<TMapCommLink>;
using Points = std::initializer_list<std::pair<std::int32_t, std::int32_t>>;

inline Links linksOf(const TMapCommNode *node)
{
    return node ? Links(node->links().begin(), node->links().end()) : Links{};
}

inline TMapCommLink nop(std::int32_t level, std::int32_t comm, std::int32_t node)
{
    return {level, comm, node, ltNop};
}

inline std::ostream &operator<<(std::ostream &out, const TMapCommLink &l)
{
    return out << "(" << l.level << "," << l.comm << "," << l.node << " t" << l.type << ")";
}

struct CommNet {
    TMapMarks *marks = new TMapMarks;
    TMapCommLevels *levels;

    // `layers` comm layers; `markCount` comm marks, mark i a rectangle of (i+1)*10 x (i+1)*5.
    explicit CommNet(int layers = 1, int markCount = 2) : levels(new TMapCommLevels(marks, nullptr))
    {
        for (int i = 0; i < markCount; ++i) {
            TMapMark *mark = marks->get_Items(marks->Add());
            mark->AddFigure(ftRectangle, 0, 0, (i + 1) * 10, (i + 1) * 5, 0, 0, 0, 0, 0, -1, 1);
        }
        for (int i = 0; i < layers; ++i) levels->Add();
    }
    ~CommNet()
    {
        levels->Release();
        marks->Release();
    }
    CommNet(const CommNet &) = delete;
    CommNet &operator=(const CommNet &) = delete;

    TMapComms *layer(int l) const { return levels->get_Layer(l); }
    TMapComm *comm(int l, int c) const { return layer(l)->get_CommObject(c); }
    TMapCommNode *node(int l, int c, int k) const { return comm(l, c)->get_Node(k); }

    // A line through the points, each placed with AddNode.
    TMapComm *line(int l, Points points) const
    {
        TMapComm *c = comm(l, layer(l)->Add());
        for (auto [x, y] : points) c->AddNode(x, y);
        return c;
    }
    // A device drawn with `mark`, node 0 at the first point.
    TMapComm *device(int l, int mark, Points points) const
    {
        TMapComm *c = comm(l, layer(l)->Add());
        c->set_MarkIndex(mark);
        for (auto [x, y] : points) c->AddNode(x, y);
        return c;
    }
};
