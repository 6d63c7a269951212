// Picture values cross the script boundary as script bitmap objects: this is the one
// place that turns BMP bytes into such an object and back.
#pragma once

#include "platform/com/Com.h"

#include <optional>
#include <string>
#include <string_view>

// A new bitmap object loaded from `bmpBytes`, holding its only reference; null when the
// bytes do not load.
IDispatch *NewPictureObject(std::string_view bmpBytes);
// The BMP bytes of `object`'s bitmap when it is one of our bitmap objects.
std::optional<std::string> PictureObjectBytes(IDispatch *object);
