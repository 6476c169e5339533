#include "UnitAbout.h"

#include "FormLayouts.h"

TFormAbout* FormAbout = nullptr;

TFormAbout::TFormAbout(TObject* Owner) : TForm(Owner)
{
    LoadAboutFormLayout(*this);
}

void TFormAbout::BitBtnOKClick(TObject* /*Sender*/)
{
    Close();
}
