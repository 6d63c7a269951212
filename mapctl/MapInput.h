// Mouse buttons and the shift state as the map controls pass them to their owners: the
// pressed modifier keys and mouse buttons at the time of the event.
#pragma once

#include <cstdint>

enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

struct TShiftState {
    enum : std::uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
    std::uint8_t bits = 0;

    bool has(std::uint8_t flag) const { return (bits & flag) != 0; }
    bool operator==(const TShiftState &) const = default;
};
