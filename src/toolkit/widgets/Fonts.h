#pragma once
// Fonts as the layouts name them. The layouts were drawn with two Japanese system fonts;
// IPA P Gothic and IPA P Mincho are metrically close and stand in for them.
#include "Classes.h"

#include <string>
#include <vector>

class QFont;
class QWidget;

inline constexpr const char* kPGothic = "ＭＳ Ｐゴシック";
inline constexpr const char* kPMincho = "ＭＳ Ｐ明朝";

struct TFont {
    std::string Name = kPGothic;
    int Height = -12;  // negative: character height in pixels
    TColor Color = clWindowText;
    bool Bold = false;
    bool Italic = false;

    QFont ToQFont() const;
    // Gives the widget this font and text colour.
    void ApplyTo(QWidget& widget) const;
};

// Maps the layouts' font names to the installed IPA fonts (called once at start).
void RegisterFontSubstitutes();

// Whether an installed font has every character of the texts: the font itself or, where it
// lacks some, one of the fonts for Japanese writing that Qt falls back on.
bool InstalledFontsCover(const TFont& font, const std::vector<std::string>& texts);
