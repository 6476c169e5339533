// Saving the preview as a Windows bitmap file, whatever the name.
#include "PicturePipeline.h"
#include "UnitMain.h"

void TFormMain::SpeedButtonSaveClick(TObject* /*Sender*/)
{
    if (!SavePictureDialog->Execute()) return;
    WriteBitmapFile(ImagePicture->Picture().Bitmap(), SavePictureDialog->FileName);
}
