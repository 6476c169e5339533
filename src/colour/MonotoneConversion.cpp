// The convert button: the preview becomes a monotone picture of the current tint.
#include "Monotone.h"
#include "UnitMain.h"

void TFormMain::SpeedButtonChangeClick(TObject* /*Sender*/)
{
    ImagePicture->Picture().Assign(ImageSrc->Picture());
    TBitmap& preview = ImagePicture->Picture().Bitmap();
    preview.SetBitsPerPixel(24);
    FTintTable = BuildTintTable(FCb, FCr);
    // The preview still shares the source's rows here, so the rewrite reads them and writes
    // the preview's own rows in one pass; the source is never written.
    const int width = preview.Width();
    preview.RewriteRows([&](const uint8_t* source, uint8_t* destination) {
        MonotoneRow(source, destination, width, FTintTable);
    });
    ImagePicture->Repaint();
}
