// Saving the preview as a Windows bitmap file, whatever the name.
#include "BmpWriter.h"
#include "UnitMain.h"

void TFormMain::SpeedButtonSaveClick(TObject* /*Sender*/)
{
    if (!SavePictureDialog->Execute()) return;
    WriteBmp(ImagePicture->Picture().Bitmap(), SavePictureDialog->FileName);
}
