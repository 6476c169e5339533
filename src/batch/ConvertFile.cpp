#include "ConvertFile.h"

#include "ColourProfile.h"
#include "FileWriters.h"
#include "InputFile.h"
#include "JpegMarkers.h"
#include "JpegTintedCopy.h"
#include "PictureFiles.h"
#include "StandardStreams.h"
#include "Translation.h"
#include "Upright.h"

#include <filesystem>

namespace {

void StopIfAsked(const std::atomic<bool>& stop)
{
    if (stop)
        throw BatchStopped();
}

// The folder the user named for the output is made when missing; the writer makes the
// mirrored sub-folders of -d inside it. One that cannot be made fails the write with the
// window's message.
void MakeNamedFolder(const BatchJob& job)
{
    const std::filesystem::path named =
        job.outputFolder.empty() ? std::filesystem::path(job.output).parent_path() : std::filesystem::path(job.outputFolder);
    std::error_code ignored;
    std::filesystem::create_directories(named, ignored);
}

// --keep-luminance: the JPEG file's coefficients copied with its chroma made the tint; a file of
// any other format fails.
ConvertedPicture ConvertKeepingLuminance(const std::string& input, const BatchJob& job, const ConvertSettings& settings)
{
    if (FormatOfFile(input) != ImageFormat::Jpeg)
        throw std::runtime_error(Tr("--keep-luminance tones JPEG files only"));
    const std::vector<uint8_t> bytes = ReadFileBytes(input);
    JpegTintedFile toned;
    const auto write = [&](std::span<const uint8_t> file, const JpegTintedFile& picture) {
        toned = picture;
        if (settings.strict && !toned.warning.empty())
            throw WarningRefused(toned.warning);
        if (job.output != kStandardStream)
            MakeNamedFolder(job);
        WriteFileWhole(OutputFor(job.output, job.outputFolder), file, kBatchFlush);
    };
    TintJpegCoefficients(bytes, settings.tint.Cb, settings.tint.Cr, !settings.strip, write);
    return {toned.width, toned.height, ReadJpegMetadata(bytes).orientation != 1, toned.warning};
}

}  // namespace

ConvertedPicture ConvertFile(const BatchJob& job, const ConvertSettings& settings, Processors processors,
                             const std::atomic<bool>& stop)
{
    std::optional<StandardInputCopy> standardInput;
    if (job.input == kStandardStream)
        standardInput.emplace();
    const std::string& input = standardInput ? standardInput->Path() : job.input;
    if (settings.keepLuminance)
        return ConvertKeepingLuminance(input, job, settings);
    std::unique_ptr<RowSource> source = OpenPicture(input);
    const bool oriented = source->Metadata().orientation != 1;
    if (settings.autoOrient)
        source = Upright(std::move(source));
    if (job.output != kStandardStream)
        MakeNamedFolder(job);
    SinkSettings sink{OutputFor(job.output, job.outputFolder)};
    sink.shape = source->Shape();
    if (!settings.strip)
        sink.metadata = source->Metadata();
    // A grey picture's profile does not describe the RGB monotone written from it.
    if (!DescribesRgb(sink.metadata.icc))
        sink.metadata.icc.clear();
    sink.mapping = MonotoneMapping(settings.table);
    sink.quality = settings.quality;
    sink.flush = kBatchFlush;
    const std::unique_ptr<RowSink> writer = CreatePicture(settings.format, std::move(sink));
    const ReadMode mode{writer->TakesAnyOrder(), processors == Processors::Spare};
    // Whatever stops the picture is thrown inside the writing, so that the writer leaves no file.
    writer->Write([&](const RowTaker& take) {
        StopIfAsked(stop);
        source->Read([&](const RowBand& band) { return !stop && take(band); }, mode);
        StopIfAsked(stop);
        if (settings.strict && !source->Warning().empty())
            throw WarningRefused(source->Warning());
    });
    return {source->Shape().width, source->Shape().height, oriented, source->Warning()};
}
