// The class library's font as designer controls keep it: face name, colour, size in points
// and the style set. Controls listen to changed() to lay out and repaint.
#pragma once

#include "platform/gdi/Dc.h"

#include <QFont>
#include <QObject>

#include <cstdint>
#include <string>

// A class-library colour: a COLORREF, or a system colour 0x800000nn.
using TColor = std::int32_t;
constexpr TColor clWindowText = TColor(0x80000008);

// The style bits as fonts are stored and scripts see them.
enum TFontStyleBits : int { fsStrikeOut = 1, fsUnderline = 2, fsItalic = 4, fsBold = 8 };
constexpr int kAllFontStyles = fsStrikeOut | fsUnderline | fsItalic | fsBold;

class TFont : public QObject {
    Q_OBJECT
public:
    explicit TFont(QObject *parent = nullptr) : QObject(parent) {}

    const std::string &Name() const { return name_; }  // cp1251
    void SetName(const std::string &name);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    int Size() const { return size_; }
    void SetSize(int points);
    // The character height in pixels at 96 pixels per inch, negative as the platform keeps it.
    int Height() const;
    int Style() const { return style_; }
    // Only the four style bits are kept.
    void SetStyle(int bits);
    void Assign(const TFont &other);

    // The logical font to draw with (system colours are the caller's to resolve).
    gdi::Font ToGdiFont() const;
    // The screen font a widget shows the text in: the installed face, the pixel size, the styles.
    QFont ToQFont() const;

signals:
    void changed();

private:
    template <class T>
    void update(T &field, const T &value);

    std::string name_ = "MS Sans Serif";
    TColor color_ = clWindowText;
    int size_ = 8;
    int style_ = 0;
};
