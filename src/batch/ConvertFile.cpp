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

void WriteResult(const TBitmap& toned, const BatchJob& job, const ConvertSettings& settings)
{
    if (settings.format == OutputFormat::Jpeg)
        WriteFileAtomically(job.output, EncodeJpeg(toned, settings.quality), kBatchFlush);
    else
        WriteBitmapFile(toned, job.output, kBatchFlush);
}

}  // namespace

Converted ConvertFile(const BatchJob& job, const ConvertSettings& settings, JpegProcessors processors,
                      const std::atomic<bool>& stop)
{
    // The output's folder (-d, mirrored sub-folders) is made when missing; one that cannot be
    // made fails the write with the window's message.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(job.output).parent_path(), ignored);
    const PictureKind kind =
        job.kind != PictureKind::Unknown ? job.kind : PictureKindForExtension(FileExtension(job.input));
    // An unknown kind raises the extension's message, as the window does.
    TPicture picture = kind == PictureKind::Unknown
                           ? ReadPicture(job.input, kBatchScreenBitsPerPixel)
                           : ReadPicture(ReadPictureBytes(job.input, kind), kind, kBatchScreenBitsPerPixel);
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(picture.Graphic())) {
        // A picture with processors to spare is decoded in bands on them; others by one
        // decompressor each, as many pictures are already converted side by side.
        jpeg->SetDecodeParts(processors == JpegProcessors::Spare ? 0 : 1);
        // A colour JPEG, read as 24 bits, is the one kind whose conversion can be streamed.
        if (settings.format == OutputFormat::Bmp && jpeg->Output() == JpegOutput::Bgr24 && !jpeg->Bytes().empty()) {
            StopIfAsked(stop);
            std::string warning = ToneJpegIntoBitmapFile(jpeg->Bytes(), jpeg->Width(), jpeg->Height(),
                                                         settings.table, job.output, stop, processors, settings.strict);
            return {jpeg->Width(), jpeg->Height(), std::move(warning)};
        }
    }
    StopIfAsked(stop);
    const TBitmap source = BitmapOf(picture);
    std::string warning = picture.Warning();
    if (settings.strict && !warning.empty())
        throw WarningRefused(warning);
    const TBitmap toned = ToneBitmap(source, settings.table);
    StopIfAsked(stop);
    WriteResult(toned, job, settings);
    return {toned.Width(), toned.Height(), std::move(warning)};
}
