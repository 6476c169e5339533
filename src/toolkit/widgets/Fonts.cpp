/*
 * Maps the layouts' font names onto installed IPA fonts, turns a TFont into a QFont and puts it
 * and its text colour on a widget, and tells whether some installed font can draw given texts.
 */
#include "Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPalette>
#include <QWidget>

#include <algorithm>

void RegisterFontSubstitutes()
{
    QFont::insertSubstitutions(QString::fromUtf8(kPGothic), {"IPAPGothic", "IPA Pゴシック"});
    QFont::insertSubstitutions(QString::fromUtf8(kPMincho), {"IPAPMincho", "IPA P明朝"});
}

namespace {
bool Covers(const QFont& font, const QList<uint>& characters)
{
    const QFontMetrics metrics(font);
    // An empty character list counts as covered, since all_of holds on no elements.
    return std::all_of(characters.begin(), characters.end(), [&](uint c) { return metrics.inFontUcs4(c); });
}
}  // namespace

bool InstalledFontsCover(const TFont& font, const std::vector<std::string>& texts)
{
    QList<uint> characters;
    for (const std::string& text : texts) characters += QString::fromStdString(text).toUcs4();
    if (Covers(font.ToQFont(), characters)) return true;
    const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
    return std::any_of(families.begin(), families.end(),
                       [&](const QString& family) { return Covers(QFont(family), characters); });
}

QFont TFont::ToQFont() const
{
    QFont font(QString::fromStdString(Name));
    // Either sign gives the same pixel size: -12 and 12 both become 12.
    font.setPixelSize(Height < 0 ? -Height : Height);
    font.setBold(Bold);
    font.setItalic(Italic);
    return font;
}

void TFont::ApplyTo(QWidget& widget) const
{
    widget.setFont(ToQFont());
    QPalette palette = widget.palette();
    // Color keeps red in its lowest byte, then green, then blue: 0x0000FF gives (255, 0, 0).
    const QColor text(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Text, text);
    widget.setPalette(palette);
}
