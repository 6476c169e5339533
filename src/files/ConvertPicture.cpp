// The convert button: the preview becomes a monotone picture of the current tint.
#include "PicturePipeline.h"
#include "UnitMain.h"

void TFormMain::SpeedButtonChangeClick(TObject* /*Sender*/)
{
    TBitmap& preview = ImagePicture->Picture().Bitmap();
    preview = BitmapOf(ImageSrc->Picture());
    FTintTable = BuildTintTable(FCb, FCr);
    // The preview shares the source's rows here: the toning reads them and writes rows of the
    // preview's own, so the source is never written.
    preview = ToneBitmap(std::move(preview), FTintTable);
    ImagePicture->Repaint();
}
