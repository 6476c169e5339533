/*
 * Carries out the classic canvas calls on a QPainter. Each call reads the brush, pen and font as
 * they are at that moment, so a caller changes them between calls.
 */
#include "Canvas.h"

#include "QtConvert.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionFocusRect>

void TCanvas::FillRect(const TRect& rect)
{
    painter_.fillRect(rect.Left, rect.Top, rect.Width(), rect.Height(), ToQColor(Brush.Color));
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    // An empty or inverted rectangle draws nothing, neither fill nor outline.
    if (right - left < 1 || bottom - top < 1) return;
    painter_.fillRect(left, top, right - left, bottom - top, ToQColor(Brush.Color));
    painter_.setPen(QPen(ToQColor(Pen.Color), 1));
    painter_.setBrush(Qt::NoBrush);
    // The 1-pixel outline stays inside the exclusive edges. For left 0 and right 10 it covers
    // columns 0 to 9.
    painter_.drawRect(left, top, right - left - 1, bottom - top - 1);
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    if (text.empty()) return;
    const QFont font = Font.ToQFont();
    const QString qtext = ToQString(text);
    const QFontMetrics metrics(font);
    // The text's cell is filled with the brush first. It is as wide as the text's advance and as
    // high as the font.
    painter_.fillRect(x, y, metrics.horizontalAdvance(qtext), metrics.height(), ToQColor(Brush.Color));
    painter_.setFont(font);
    painter_.setPen(ToQColor(Font.Color));
    // Qt places text on its baseline, so the ascent is added to make y the top.
    painter_.drawText(x, y + metrics.ascent(), qtext);
}

void TCanvas::DrawFocusRect(const TRect& rect)
{
    QPen pen(ToQColor(clBlack), 1, Qt::DotLine);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1);
}
