#include "platform/vcl/VclColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace vcl {
namespace {

struct SystemColor {
    int role;  // a QPalette::ColorRole, or -1 for none
    COLORREF classic;
};

// By system-colour index, 0 to 30.
constexpr SystemColor kSystemColors[] = {
    {-1, 0xC8C8C8},                      // scroll bar
    {-1, 0x000000},                      // desktop
    {QPalette::Highlight, 0xD1B499},     // active caption
    {-1, 0xDBCDBF},                      // inactive caption
    {QPalette::Window, 0xF0F0F0},        // menu
    {QPalette::Base, 0xFFFFFF},          // window
    {QPalette::Shadow, 0x646464},        // window frame
    {QPalette::WindowText, 0x000000},    // menu text
    {QPalette::Text, 0x000000},          // window text
    {QPalette::HighlightedText, 0x000000},  // caption text
    {-1, 0xB4B4B4},                      // active border
    {-1, 0xFCF7F4},                      // inactive border
    {QPalette::Dark, 0xABABAB},          // application workspace
    {QPalette::Highlight, 0xFF9933},     // highlight
    {QPalette::HighlightedText, 0xFFFFFF},  // highlighted text
    {QPalette::Button, 0xF0F0F0},        // button face
    {QPalette::Dark, 0xA0A0A0},          // button shadow
    {QPalette::PlaceholderText, 0x6D6D6D},  // grey text
    {QPalette::ButtonText, 0x000000},    // button text
    {-1, 0x544E43},                      // inactive caption text
    {QPalette::Light, 0xFFFFFF},         // button highlight
    {QPalette::Shadow, 0x696969},        // 3D dark shadow
    {QPalette::Midlight, 0xE3E3E3},      // 3D light
    {QPalette::ToolTipText, 0x000000},   // info text
    {QPalette::ToolTipBase, 0xE1FFFF},   // info background
    {-1, 0xB5B5B5},
    {QPalette::Link, 0xCC6600},          // hot light
    {-1, 0xEAD1B9},                      // gradient active caption
    {-1, 0xF2E4D7},                      // gradient inactive caption
    {QPalette::Highlight, 0xFF9933},     // menu highlight
    {QPalette::Window, 0xF0F0F0},        // menu bar
};

} // namespace

bool IsSystemColor(TColor color)
{
    return (std::uint32_t(color) & 0xFF000000u) == 0x80000000u;
}

COLORREF ColorToRGB(TColor color)
{
    if (!IsSystemColor(color)) return COLORREF(color) & 0xFFFFFF;
    const std::uint32_t index = std::uint32_t(color) & 0xFFFFFF;
    if (index >= std::size(kSystemColors)) return 0;
    const SystemColor &sc = kSystemColors[index];
    if (sc.role >= 0 && qGuiApp)
        return gdi::FromQRgb(QGuiApplication::palette().color(QPalette::ColorRole(sc.role)).rgb());
    return sc.classic;
}

QColor ToQColor(TColor color) { return gdi::ToQColor(ColorToRGB(color)); }

} // namespace vcl
