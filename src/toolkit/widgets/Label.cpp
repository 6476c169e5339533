#include "Label.h"

#include "QtConvert.h"

#include <QEvent>
#include <QLabel>

namespace {
// Follows a change of font (its own, or one inherited from the form) with a change of size.
class AutoSizeLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange) adjustSize();
    }
};
}  // namespace

TLabel::TLabel(QWidget* parent, const std::string& caption) : TLabel(parent, caption, Kind::Graphic)
{
    Widget()->setAttribute(Qt::WA_TranslucentBackground);
}

TLabel::TLabel(QWidget* parent, const std::string& caption, Kind kind)
    : TControl(parent, new AutoSizeLabel(ToQString(caption)), kind)
{
    Widget()->adjustSize();
}

std::string TLabel::Caption() const { return ToStdString(static_cast<QLabel*>(Widget())->text()); }

void TLabel::SetBounds(int left, int top, int /*width*/, int /*height*/)
{
    const QSize text = Widget()->sizeHint();
    TControl::SetBounds(left, top, text.width(), text.height());
}
