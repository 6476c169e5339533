/*
 * Builds the about box in code: a fixed-size dialog centred on the screen, holding the logo
 * picture, an OK button and four static texts, each at its stored coordinates.
 */
#include "FormPictures.h"
#include "UnitAbout.h"

namespace {
using namespace std::placeholders;

// Adds a caption to the about box in the given font at (left, top); the caller keeps the returned
// control in its field.
TStaticText* Text(TFormAbout& f, const char* caption, int left, int top, const TFont& font)
{
    TStaticText* text = f.AddControl<TStaticText>(nullptr, caption);
    text->SetFont(font);
    text->SetBounds(left, top, 0, 0);  // the text's own size
    return text;
}
}  // namespace

// The about box is built from its stored layout.
TFormAbout::TFormAbout(TObject* Owner) : TForm(Owner)
{
    SetCaption("バージョン情報");
    SetFont(TFont{});
    SetClientSize(435, 88);
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);

    Image1 = AddControl<TImage>(nullptr);
    Image1->Picture().Bitmap() = FormPicture("logo.bmp");
    Image1->SetBounds(344, 40, 88, 32);
    StaticText1 = Text(*this, "Tintara", 0, 8, {kPGothic, -37, clMaroon, true, true});
    BitBtnOK = AddControl<TBitBtn>(nullptr, *this);
    BitBtnOK->SetBounds(344, 4, 89, 29);
    StaticText2 = Text(*this, "コルヴェル工房", 40, 48, {kPMincho, -20, clRed, true, false});
    StaticText3 = Text(*this, "(C) 2026 Korvel", 44, 72, TFont{});
    StaticText4 = Text(*this, "tintara@korvel.example", 184, 72, {kPGothic, -12, clBlue, false, false});

    // Tab goes from the title text to the OK button, then through the other three texts; the logo
    // is left out.
    SetTabOrder({StaticText1, BitBtnOK, StaticText2, StaticText3, StaticText4});
    // A click on OK goes to BitBtnOKClick on this form, with the sender passed through as _1.
    BitBtnOK->OnClick = std::bind(&TFormAbout::BitBtnOKClick, this, _1);
}
