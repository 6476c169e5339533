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

// A colour JPEG read for a screen of more than 8 bits becomes a 24-bit picture: the one kind
// whose conversion can be streamed.
bool ReadsAs24Bits(std::span<const uint8_t> jpeg)
{
    JpegHeader header;
    return ReadJpegHeader(jpeg, header) == 0 && header.Components != 1;
}

void WriteResult(const TBitmap& toned, const BatchJob& job, const ConvertSettings& settings)
{
    if (settings.format == OutputFormat::Jpeg)
        WriteFileAtomically(job.output, EncodeJpeg(toned, settings.quality), kBatchFlush);
    else
        WriteBitmapFile(toned, job.output, kBatchFlush);
}

}  // namespace

ConvertedSize ConvertFile(const BatchJob& job, const ConvertSettings& settings, JpegProcessors processors,
                          const std::atomic<bool>& stop)
{
    // The output's folder (-d, mirrored sub-folders) is made when missing; one that cannot be
    // made fails the write with the window's message.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(job.output).parent_path(), ignored);
    const PictureKind kind =
        job.kind != PictureKind::Unknown ? job.kind : PictureKindForExtension(FileExtension(job.input));
    TPicture picture;
    if (kind == PictureKind::Unknown) {
        picture = ReadPicture(job.input, kBatchScreenBitsPerPixel);  // raises the extension's message
    } else {
        const std::vector<uint8_t> bytes = ReadPictureBytes(job.input, kind);
        picture = ReadPicture(bytes, kind, kBatchScreenBitsPerPixel);
        const TGraphic& graphic = *picture.Graphic();
        // A picture with processors to spare is decoded in bands on them; others by one
        // decompressor each, as many pictures are already converted side by side.
        if (auto* jpeg = dynamic_cast<TJPEGImage*>(picture.Graphic()))
            jpeg->SetDecodeParts(processors == JpegProcessors::Spare ? 0 : 1);
        if (kind == PictureKind::Jpeg && settings.format == OutputFormat::Bmp && !bytes.empty() && ReadsAs24Bits(bytes)) {
            StopIfAsked(stop);
            ToneJpegIntoBitmapFile(bytes, graphic.Width(), graphic.Height(), settings.table, job.output, stop, processors);
            return {graphic.Width(), graphic.Height()};
        }
    }
    StopIfAsked(stop);
    const TBitmap toned = ToneBitmap(BitmapOf(picture), settings.table);
    StopIfAsked(stop);
    WriteResult(toned, job, settings);
    return {toned.Width(), toned.Height()};
}
