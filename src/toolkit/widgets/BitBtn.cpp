#include "BitBtn.h"

#include "Form.h"
#include "Guard.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QtMath>

namespace {
// The OK kind's glyph, a green check mark. Drawn here rather than taken from the style: styles
// differ (some have none), and looking one up in the icon theme slows the program's start. It is
// drawn at the device pixels of every screen's ratio, so that it stays sharp on scaled screens.
QPixmap CheckMark(qreal ratio)
{
    const int side = qCeil(16 * ratio);
    QPixmap glyph(side, side);
    glyph.setDevicePixelRatio(ratio);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 128, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({{2.5, 8.5}, {6.5, 12.5}, {13.5, 3.5}}));
    return glyph;
}

QIcon CheckMarkIcon()
{
    QIcon icon(CheckMark(1));
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() != 1) icon.addPixmap(CheckMark(screen->devicePixelRatio()));
    return icon;
}
}  // namespace

TBitBtn::TBitBtn(QWidget* parent, TForm& form) : TControl(parent, new QPushButton("OK"), Kind::Windowed), form_(form)
{
    auto* button = static_cast<QPushButton*>(Widget());
    button->setIcon(CheckMarkIcon());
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
