#include "Fonts.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

void RegisterFontSubstitutes()
{
    QFont::insertSubstitutions(QString::fromUtf8(kPGothic), {"IPAPGothic", "IPA Pゴシック"});
    QFont::insertSubstitutions(QString::fromUtf8(kPMincho), {"IPAPMincho", "IPA P明朝"});
}

QFont TFont::ToQFont() const
{
    QFont font(QString::fromStdString(Name));
    font.setPixelSize(Height < 0 ? -Height : Height);
    font.setBold(Bold);
    font.setItalic(Italic);
    return font;
}

void TFont::ApplyTo(QWidget& widget) const
{
    widget.setFont(ToQFont());
    QPalette palette = widget.palette();
    const QColor text(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Text, text);
    widget.setPalette(palette);
}
