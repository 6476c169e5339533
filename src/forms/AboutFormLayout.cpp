#include "FormLayouts.h"

#include "FormPictures.h"
#include "UnitAbout.h"

#include <QWidget>

namespace {
using namespace std::placeholders;

TStaticText* Text(TFormAbout& f, const char* caption, int left, int top, const TFont& font)
{
    TStaticText* text = f.AddControl<TStaticText>(nullptr, caption);
    text->SetFont(font);
    text->SetBounds(left, top, 0, 0);  // the text's own size
    return text;
}
}  // namespace

void LoadAboutFormLayout(TFormAbout& f)
{
    f.SetCaption("バージョン情報");
    f.SetFont(TFont{});
    f.SetClientSize(435, 88);
    f.SetBorderStyle(TForm::TBorderStyle::bsDialog);
    f.SetPosition(TForm::TPosition::poScreenCenter);

    f.Image1 = f.AddControl<TImage>(nullptr);
    f.Image1->Picture().Bitmap() = FormPicture("logo.bmp");
    f.Image1->SetBounds(344, 40, 88, 32);
    f.StaticText1 = Text(f, "Tintara", 0, 8, {kPGothic, -37, clMaroon, true, true});
    f.BitBtnOK = f.AddControl<TBitBtn>(nullptr, f);
    f.BitBtnOK->SetBounds(344, 4, 89, 29);
    f.StaticText2 = Text(f, "コルヴェル工房", 40, 48, {kPMincho, -20, clRed, true, false});
    f.StaticText3 = Text(f, "(C) 2026 Korvel", 44, 72, TFont{});
    f.StaticText4 = Text(f, "tintara@korvel.example", 184, 72, {kPGothic, -12, clBlue, false, false});

    QWidget::setTabOrder(f.StaticText1->Widget(), f.BitBtnOK->Widget());
    QWidget::setTabOrder(f.BitBtnOK->Widget(), f.StaticText2->Widget());
    QWidget::setTabOrder(f.StaticText2->Widget(), f.StaticText3->Widget());
    QWidget::setTabOrder(f.StaticText3->Widget(), f.StaticText4->Widget());
    f.BitBtnOK->OnClick = std::bind(&TFormAbout::BitBtnOKClick, &f, _1);
}
