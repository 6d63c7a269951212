#include "docmodel/PictureValue.h"

// The script bitmap object is not part of the build yet: no picture reaches a script and
// none is taken from one, so picture values keep their stored bytes untouched.
IDispatch *NewPictureObject(std::string_view)
{
    return nullptr;
}

std::optional<std::string> PictureObjectBytes(IDispatch *)
{
    return std::nullopt;
}
