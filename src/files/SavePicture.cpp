// Saving the preview as a Windows bitmap file, whatever the name.
#include "UnitMain.h"

void TFormMain::SpeedButtonSaveClick(TObject* /*Sender*/)
{
    if (!SavePictureDialog->Execute()) return;
    ImagePicture->Picture().Bitmap().SaveToFile(SavePictureDialog->FileName);
}
