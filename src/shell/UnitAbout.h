#pragma once
// The about box: the program's title, the maker's logo, maker, rights and contact lines.
#include "BitBtn.h"
#include "Form.h"
#include "Image.h"
#include "StaticText.h"

class TFormAbout : public TForm {
public:
    explicit TFormAbout(TObject* Owner);

    TStaticText* StaticText1 = nullptr;
    TBitBtn* BitBtnOK = nullptr;
    TStaticText* StaticText2 = nullptr;
    TImage* Image1 = nullptr;
    TStaticText* StaticText3 = nullptr;
    TStaticText* StaticText4 = nullptr;
    void BitBtnOKClick(TObject* Sender);
};

extern TFormAbout* FormAbout;
