/*
 * Paints a windowed panel control: its Qt widget fills itself with the button-face colour and
 * draws a lowered one-pixel bevel, shadow on top and left, highlight on right and bottom.
 */
#include "Panel.h"

#include "QtConvert.h"

#include <QPainter>
#include <QWidget>

namespace {
class PanelWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ToQColor(clBtnFace));
        // The last pixel column and row, so every edge line stays inside the widget.
        const int right = width() - 1, bottom = height() - 1;
        painter.setPen(ToQColor(clBtnShadow));
        painter.drawLine(0, 0, right, 0);
        painter.drawLine(0, 0, 0, bottom);
        painter.setPen(ToQColor(clBtnHighlight));
        painter.drawLine(right, 0, right, bottom);
        painter.drawLine(0, bottom, right, bottom);
    }
};
}  // namespace

TPanel::TPanel(QWidget* parent) : TControl(parent, new PanelWidget, Kind::Windowed) {}
