/*
 * Builds the about dialog from two parts, a text that describes its controls and a binary block
 * with the logo's pixels, and hands both to the dialog service. Show ties the steps together: the
 * logo is painted in code, packed into the block, and passed on with the description. The logo's
 * size appears in both parts, so they have to agree.
 */
#include "ide/AboutBox.h"

#include "dialogs/TKivDialogs.h"
#include "platform/text/Cp1251.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPainter>

namespace about {

namespace {

constexpr const char *kBuild = "20080623";
constexpr const char *kNotice = "Copyright KIV 2008";
constexpr const char *kWebAddress = "www.kiv.example";
constexpr const char *kSupportAddress = "support@kiv.example";

// Least significant byte first, whatever the machine's own byte order: 100 becomes 64 00 00 00 in
// hex.
void putInt(std::vector<std::uint8_t> &block, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) block.push_back(std::uint8_t(value >> shift));
}

} // namespace

// Only the version parts pass through DescriptionText. The constants are inserted as they are, so
// they must not contain commas or parentheses, which separate and close the arguments. The 100 and
// 200 of IMAGE repeat LogoWidth and LogoHeight and have to change with them.
std::string Description(const QString &major, const QString &minor)
{
    std::string text = "{";
    text += "CANCELBUTTON(1,200,180,70,25,0,Ok)";
    text += "GROUPBOX(10,4,106,211,0,0,) { IMAGE(0,3,8,100,200,0) ";
    text += "}LABELEX(132,10,0,0,Arial Black,0,10,BOLD,KIV) LABELEX(130,15,0,0,Arial Black,0,26,BOLD,Quillpad) "
            "LABEL(130,80,0,0,0,Version ";
    text += TKivDialogs::DescriptionText(cp1251::fromQString(major)) + "." +
            TKivDialogs::DescriptionText(cp1251::fromQString(minor));
    text += std::string(" [Build ") + kBuild + "]) ";
    text += std::string("LABEL(130,100,0,0,0,") + kNotice + ") LABEL(130,120,0,0,16711680," + kWebAddress +
            ") LABEL(130,140,0,0,0,Technical support: ) LABEL(230,140,0,0,16711680," + kSupportAddress + ") }";
    return text;
}

// The block is 8 + 100 * 200 * 4 = 80008 bytes. Scaling ignores the proportions of the given
// picture, and a null image stays null through it, so the loop writes white pixels instead.
std::vector<std::uint8_t> DataBlock(const QImage &logo)
{
    const QImage picture = logo.size() == QSize(LogoWidth, LogoHeight)
                               ? logo.convertToFormat(QImage::Format_RGB32)
                               : logo.scaled(LogoWidth, LogoHeight).convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint8_t> block;
    block.reserve(8 + LogoWidth * LogoHeight * 4);
    putInt(block, LogoWidth);
    putInt(block, LogoHeight);
    for (int y = 0; y < LogoHeight; ++y)
        for (int x = 0; x < LogoWidth; ++x) {
            const QRgb rgb = picture.isNull() ? qRgb(255, 255, 255) : picture.pixel(x, y);
            // COLORREF keeps red in the lowest byte, the reverse of QRgb: red 0x20, green 0x40,
            // blue 0xA0 gives 0x00A04020.
            putInt(block, std::uint32_t(qRed(rgb)) | std::uint32_t(qGreen(rgb)) << 8 | std::uint32_t(qBlue(rgb)) << 16);
        }
    return block;
}

QImage Logo()
{
    QImage logo(LogoWidth, LogoHeight, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the background is filled before anything is painted.
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 0, LogoHeight);
    band.setColorAt(0, QColor(0x20, 0x40, 0xA0));
    band.setColorAt(1, QColor(0x90, 0xB0, 0xF0));
    painter.setBrush(band);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(8, 8, LogoWidth - 16, LogoHeight - 16), 12, 12);
    // A quill across the band.
    QPainterPath quill;
    // One curve rises to the tip at (78, 24) and the second returns to the start, which closes the
    // outline for filling.
    quill.moveTo(30, 170);
    quill.cubicTo(40, 110, 60, 60, 78, 24);
    quill.cubicTo(70, 70, 52, 120, 30, 170);
    painter.setBrush(Qt::white);
    painter.drawPath(quill);
    return logo;
}

void Show(const TKivDialogs &dialogs, const QString &major, const QString &minor)
{
    // Kept in a variable so that the block outlives the call; nothing is read back from it
    // afterwards.
    std::vector<std::uint8_t> block = DataBlock(Logo());
    dialogs.FreeDialog(cp1251::fromUtf8("О программе Quillpad"), Description(major, minor), block, 350, 250);
}

} // namespace about
