// Colours as the dialog entries receive them: a COLORREF (0x00BBGGRR) or a system colour, a
// negative value whose low byte is a system-colour index, taken from the application palette.
#pragma once

#include <QColor>

#include <cstdint>

namespace kivdialogs {

// An invalid QColor for a system-colour index the palette has no role for.
QColor colorFromTColor(std::int32_t color);

} // namespace kivdialogs
