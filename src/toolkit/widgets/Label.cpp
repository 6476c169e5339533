#include "Label.h"

#include "QtConvert.h"

#include <QLabel>

TLabel::TLabel(QWidget* parent, const std::string& caption)
    : TControl(parent, new QLabel(ToQString(caption)), Kind::Graphic)
{
    Widget()->setAttribute(Qt::WA_TranslucentBackground);
}

std::string TLabel::Caption() const { return ToStdString(static_cast<QLabel*>(Widget())->text()); }
