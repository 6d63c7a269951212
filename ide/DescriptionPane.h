// What the inspector's description pane shows for one member: its kind, its name with the
// parameters, its type and its description, as plain text with coloured spans.
#pragma once

#include "ide/ObjectModelDescription.h"

#include <QString>

#include <cstdint>
#include <vector>

struct DescriptionPane {
    struct Span {
        int start;
        int length;
        std::uint32_t color; // COLORREF
    };
    QString text;         // lines separated by '\n'
    std::vector<Span> spans; // in order; a later span paints over an earlier one

    static constexpr std::uint32_t Black = 0x000000;
    static constexpr std::uint32_t Blue = 0xFF0000;
    static constexpr std::uint32_t Red = 0x0000FF;
    static constexpr std::uint32_t DarkGreen = 0x007F00;
    static constexpr std::uint32_t Label = 0xAF003F;

    static DescriptionPane of(const SyntaxNode &node);
    // The colour of the character at `pos` (black where no span covers it).
    std::uint32_t colorAt(int pos) const;
};
