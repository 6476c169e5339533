// The about box's handler; its constructor lives with its stored layout in forms/.
#include "UnitAbout.h"

TFormAbout* FormAbout = nullptr;

void TFormAbout::BitBtnOKClick(TObject* /*Sender*/)
{
    Close();
}
