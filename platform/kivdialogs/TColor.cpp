#include "platform/kivdialogs/TColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace kivdialogs {

namespace {

struct SystemColor
{
    int index;
    QPalette::ColorRole role;
};

// The system colours with a matching palette role.
constexpr SystemColor kSystemColors[] = {
    {1, QPalette::Window},        // desktop
    {4, QPalette::Window},        // menu
    {5, QPalette::Base},          // window
    {6, QPalette::Shadow},        // window frame
    {7, QPalette::WindowText},    // menu text
    {8, QPalette::WindowText},    // window text
    {13, QPalette::Highlight},
    {14, QPalette::HighlightedText},
    {15, QPalette::Button},       // button face
    {16, QPalette::Dark},         // button shadow
    {17, QPalette::PlaceholderText}, // grey text
    {18, QPalette::ButtonText},
    {20, QPalette::Light},        // button highlight
    {21, QPalette::Shadow},       // dark shadow 3D
    {22, QPalette::Midlight},     // light 3D
    {23, QPalette::ToolTipText},
    {24, QPalette::ToolTipBase},
};

} // namespace

QColor colorFromTColor(std::int32_t color)
{
    if (color >= 0) {
        const auto c = std::uint32_t(color);
        return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    }
    const int index = int(std::uint32_t(color) & 0xFF);
    for (const SystemColor &s : kSystemColors)
        if (s.index == index) return QGuiApplication::palette().color(s.role);
    return QColor();
}

} // namespace kivdialogs
