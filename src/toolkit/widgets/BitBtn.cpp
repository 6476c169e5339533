#include "BitBtn.h"

#include "Form.h"
#include "Guard.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>

TBitBtn::TBitBtn(QWidget* parent, TForm& form) : TControl(parent, new QPushButton("OK"), Kind::Windowed), form_(form)
{
    auto* button = static_cast<QPushButton*>(Widget());
    button->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton));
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
