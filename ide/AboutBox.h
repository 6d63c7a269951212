// The about box: a dialog of the dialog service with the logo, the program's name, its
// version and build, the maker's notice and addresses.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class TKivDialogs;

namespace about {

inline constexpr int LogoWidth = 100;
inline constexpr int LogoHeight = 200;

// The dialog's description for the version `major`.`minor`.
std::string Description(const QString &major, const QString &minor);
// {int width, int height, then the logo's pixels as COLORREF, row after row}; a logo of
// another size is scaled to 100 x 200.
std::vector<std::uint8_t> DataBlock(const QImage &logo);
// The program's logo.
QImage Logo();
void Show(const TKivDialogs &dialogs, const QString &major, const QString &minor);

} // namespace about
