#include "ConvertFile.h"

#include "FileIO.h"
#include "JpegDecoder.h"
#include "JpegEncoder.h"
#include "JpegImage.h"
#include "PicturePipeline.h"
#include "StreamedJpeg.h"

#include <filesystem>

namespace {

void StopIfAsked(const std::atomic<bool>& stop)
{
    if (stop)
        throw BatchStopped();
}

// Tones the bitmap into the output: into a bitmap file row by row as it is written, or, for a
// JPEG file, in place (the bitmap's rows are its own).
void WriteResult(TBitmap bitmap, const OutputPath& output, const ConvertSettings& settings)
{
    if (settings.format == OutputFormat::Jpeg)
        WriteFileAtomically(output, EncodeJpeg(ToneBitmap(std::move(bitmap), settings.table), settings.quality),
                            kBatchFlush);
    else
        WriteTonedBitmapFile(bitmap, settings.table, output, kBatchFlush);
}

}  // namespace

Converted ConvertFile(const BatchJob& job, const ConvertSettings& settings, JpegProcessors processors,
                      const std::atomic<bool>& stop)
{
    // The folder the user named for the output is made when missing; the writer makes the
    // mirrored sub-folders of -d inside it. One that cannot be made fails the write with the
    // window's message.
    const OutputPath output(job.output, job.outputFolder);
    const std::filesystem::path named =
        job.outputFolder.empty() ? std::filesystem::path(job.output).parent_path() : std::filesystem::path(job.outputFolder);
    std::error_code ignored;
    std::filesystem::create_directories(named, ignored);
    const PictureKind kind =
        job.kind != PictureKind::Unknown ? job.kind : PictureKindForExtension(FileExtension(job.input));
    // An unknown kind raises the extension's message, as the window does.
    TPicture picture = kind == PictureKind::Unknown ? ReadPicture(job.input, kBatchScreenBitsPerPixel)
                                                    : ReadPicture(job.input, kind, kBatchScreenBitsPerPixel);
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(picture.Graphic())) {
        // A picture with processors to spare is decoded in bands on them; others by one
        // decompressor each, as many pictures are already converted side by side.
        jpeg->SetDecodeParts(processors == JpegProcessors::Spare ? 0 : 1);
        // A colour JPEG, read as 24 bits, is the one kind whose conversion can be streamed.
        if (settings.format == OutputFormat::Bmp && jpeg->Output() == JpegOutput::Bgr24 && !jpeg->Bytes().empty()) {
            StopIfAsked(stop);
            std::string warning = ToneJpegIntoBitmapFile(jpeg->Bytes(), jpeg->Width(), jpeg->Height(),
                                                         settings.table, output, stop, processors, settings.strict);
            return {jpeg->Width(), jpeg->Height(), std::move(warning)};
        }
    }
    StopIfAsked(stop);
    TBitmap bitmap = BitmapOf(picture);
    std::string warning = picture.Warning();
    picture = TPicture();  // the bitmap alone holds its rows now
    if (settings.strict && !warning.empty())
        throw WarningRefused(warning);
    StopIfAsked(stop);
    const Converted converted{bitmap.Width(), bitmap.Height(), std::move(warning)};
    WriteResult(std::move(bitmap), output, settings);
    return converted;
}
