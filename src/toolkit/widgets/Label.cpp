#include "Label.h"

#include "QtConvert.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
// Letters come at most this much closer: beyond it their outlines would touch.
constexpr qreal kMaxTightening = 1.0;

// One line of text in the widget's font. A layout stores a caption's width as its own font
// set it; the stand-in fonts set some texts a few pixels wider (wider digits, mostly), so such
// a caption is drawn with its letters a little closer and keeps the stored width, whole.
class CaptionWidget : public QWidget {
public:
    explicit CaptionWidget(QString text) : text_(std::move(text)) {}

    const QString& Text() const { return text_; }

    // The width the layout gives the caption; 0 for none (the text's own width).
    void SetLayoutWidth(int width)
    {
        layoutWidth_ = width;
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(CaptionFont());
        return {int(std::ceil(metrics.horizontalAdvance(text_))), int(std::ceil(metrics.height()))};
    }

    // The widget's font, its letter spacing tightened when the text is wider than the layout's.
    QFont CaptionFont() const
    {
        QFont captionFont = font();
        const qreal excess = QFontMetricsF(captionFont).horizontalAdvance(text_) - layoutWidth_;
        if (layoutWidth_ > 0 && excess > 0) {
            // Rounded up to the 1/64 pixel in which font measures are kept, so the text fits.
            const qreal perLetter = std::ceil(excess / qreal(text_.size()) * 64) / 64;
            captionFont.setLetterSpacing(QFont::AbsoluteSpacing, -std::min(perLetter, kMaxTightening));
        }
        return captionFont;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(CaptionFont());
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
    }

    // Follows a change of font (its own, or one inherited from the form) with a change of size.
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::FontChange) adjustSize();
    }

private:
    QString text_;
    int layoutWidth_ = 0;
};
}  // namespace

TLabel::TLabel(QWidget* parent, const std::string& caption) : TLabel(parent, caption, Kind::Graphic)
{
    Widget()->setAttribute(Qt::WA_TranslucentBackground);
}

TLabel::TLabel(QWidget* parent, const std::string& caption, Kind kind)
    : TControl(parent, new CaptionWidget(ToQString(caption)), kind)
{
    Widget()->adjustSize();
}

std::string TLabel::Caption() const { return ToStdString(static_cast<CaptionWidget*>(Widget())->Text()); }

void TLabel::SetBounds(int left, int top, int width, int /*height*/)
{
    static_cast<CaptionWidget*>(Widget())->SetLayoutWidth(width);
    const QSize text = Widget()->sizeHint();
    TControl::SetBounds(left, top, text.width(), text.height());
}
