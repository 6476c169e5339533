#include "BitBtn.h"

#include "Form.h"
#include "Guard.h"

#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {
// The OK kind's glyph, a green check mark. Drawn here rather than taken from the style: styles
// differ (some have none), and looking one up in the icon theme slows the program's start.
QPixmap CheckMark()
{
    QPixmap glyph(16, 16);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 128, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({{2.5, 8.5}, {6.5, 12.5}, {13.5, 3.5}}));
    return glyph;
}
}  // namespace

TBitBtn::TBitBtn(QWidget* parent, TForm& form) : TControl(parent, new QPushButton("OK"), Kind::Windowed), form_(form)
{
    auto* button = static_cast<QPushButton*>(Widget());
    button->setIcon(CheckMark());
    button->setDefault(true);
    QObject::connect(button, &QPushButton::clicked, button, [this] { Click(); });
    form_.SetDefaultButton([this] { Click(); });
}

void TBitBtn::Click()
{
    RunGuarded([this] {
        form_.SetModalResult(mrOk);
        if (OnClick) OnClick(this);
    });
}
