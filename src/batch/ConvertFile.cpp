#include "ConvertFile.h"

#include "FileWriters.h"
#include "Format.h"
#include "InputFile.h"
#include "JpegMarkers.h"
#include "JpegTintedCopy.h"
#include "Messages.h"
#include "OutputMetadata.h"
#include "PictureFiles.h"
#include "StandardStreams.h"
#include "Translation.h"
#include "Upright.h"

#include <filesystem>

namespace {

void StopIfAsked(const StopRequest& stop)
{
    if (stop.IsSet())
        throw BatchStopped();
}

// The folder of a file named with -o is made when missing; one that cannot be made fails the
// output with the system's reason.
void MakeNamedFolder(const std::string& output)
{
    const std::filesystem::path folder = std::filesystem::path(output).parent_path();
    if (folder.empty())
        return;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw EFCreateError(Format(Msg::FCreateError, {output}), error.value());
}

// Where the job's output goes: beneath -d's folder as the run opened it, beside the input for a
// made name, or where -o names it (standard output for "-").
OutputPath OutputOf(const BatchJob& job, const std::shared_ptr<const OutputFolder>& outputFolder, int wake)
{
    if (outputFolder)
        return OutputPath(job.output, outputFolder);
    if (job.outputFolder.empty() && job.output != kStandardStream)
        MakeNamedFolder(job.output);
    return OutputFor(job.output, job.outputFolder, wake);
}

// The input's segments for --keep-luminance: each as it is but the EXIF, which is rewritten as
// every output's is (without the thumbnail of the colour original, with the picture's pixel
// size); what that leaves out is added to `leftOut`.
JpegSegmentKeeper KeptSegments(std::vector<const char*>& leftOut)
{
    return [&leftOut](int marker, std::span<const uint8_t> payload, int width, int height) {
        using Kept = std::optional<std::vector<uint8_t>>;
        if (marker != kJpegApp1 || !SegmentOpens(payload, kJpegExifSignature))
            return Kept(std::in_place, payload.begin(), payload.end());
        PictureMetadata exif;
        exif.exif.assign(payload.begin() + ptrdiff_t(kJpegExifSignature.size()), payload.end());
        KeptMetadata kept = MetadataForOutput(ImageFormat::Jpeg, std::move(exif), {width, height, false, {}});
        leftOut.insert(leftOut.end(), kept.leftOut.begin(), kept.leftOut.end());
        const std::vector<uint8_t>& rewritten = kept.metadata.exif;
        if (rewritten.empty() || kJpegExifSignature.size() + rewritten.size() > kJpegMostSegmentBytes)
            return Kept();
        return Kept(JpegSegment(kJpegExifSignature, rewritten));
    };
}

// --keep-luminance: the JPEG file's coefficients copied with its chroma made the tint; a file of
// any other format fails.
ConvertedPicture ConvertKeepingLuminance(const std::string& input, const BatchJob& job,
                                         const std::shared_ptr<const OutputFolder>& outputFolder,
                                         const ConvertSettings& settings, const StopRequest& stop)
{
    if (FormatOfFile(input) != ImageFormat::Jpeg)
        throw std::runtime_error(Tr("--keep-luminance tones JPEG files only"));
    const std::vector<uint8_t> bytes = ReadFileBytes(input);
    JpegTintedFile toned;
    const auto write = [&](std::span<const uint8_t> file, const JpegTintedFile& picture) {
        toned = picture;
        if (settings.strict && !toned.warning.empty())
            throw WarningRefused(toned.warning);
        WriteFileWhole(OutputOf(job, outputFolder, stop.Wake()), file, kBatchFlush);
    };
    std::vector<const char*> leftOut;
    TintJpegCoefficients(bytes, settings.tint.Cb, settings.tint.Cr,
                         settings.strip ? JpegSegmentKeeper() : KeptSegments(leftOut), write);
    return {toned.width, toned.height, ReadJpegMetadata(bytes).orientation != 1, false, toned.warning,
            std::move(leftOut)};
}

// What the reading met and made good, and the metadata it left out for its size, in one line.
std::string PictureWarning(const RowSource& source)
{
    const OversizedMetadata& oversized = source.Metadata().oversized;
    std::string items;
    for (const auto& [left, name] : {std::pair{oversized.icc, "ICC"}, {oversized.exif, "EXIF"}, {oversized.xmp, "XMP"}})
        if (left)
            items += (items.empty() ? "" : ", ") + std::string(name);
    if (items.empty())
        return source.Warning();
    const std::string leftOut = Format(Tr("%s larger than %d MiB, left out"), {items, std::to_string(kMetadataItemBound >> 20)});
    return source.Warning().empty() ? leftOut : source.Warning() + "; " + leftOut;
}

ConvertedPicture Convert(const BatchJob& job, const std::shared_ptr<const OutputFolder>& outputFolder,
                         const ConvertSettings& settings, Processors processors, const StopRequest& stop)
{
    std::optional<StandardInputCopy> standardInput;
    if (job.input == kStandardStream)
        standardInput.emplace(stop.Wake());
    const std::string& input = standardInput ? standardInput->Path() : job.input;
    if (settings.keepLuminance)
        return ConvertKeepingLuminance(input, job, outputFolder, settings, stop);
    const bool keepsMetadata = !settings.strip && KeepsMetadata(settings.format);
    std::unique_ptr<RowSource> source =
        OpenPicture(input, keepsMetadata ? MetadataReading::All : MetadataReading::OrientationOnly);
    const bool oriented = source->Metadata().orientation != 1;
    if (settings.autoOrient)
        source = Upright(std::move(source));
    SinkSettings sink{OutputOf(job, outputFolder, stop.Wake())};
    sink.shape = source->Shape();
    KeptMetadata kept;
    if (keepsMetadata)
        kept = MetadataForOutput(settings.format, source->Metadata(), sink.shape);
    sink.metadata = std::move(kept.metadata);
    sink.mapping = MonotoneMapping(settings.table);
    sink.quality = settings.quality;
    sink.flush = kBatchFlush;
    sink.stop = &stop.Flag();
    const std::unique_ptr<RowSink> writer = CreatePicture(settings.format, std::move(sink));
    const ReadMode mode{writer->TakesAnyOrder(), processors == Processors::Spare};
    // Whatever stops the picture is thrown inside the writing, so that the writer leaves no file.
    writer->Write([&](const RowTaker& take) {
        StopIfAsked(stop);
        source->Read([&](const RowBand& band) { return !stop.IsSet() && take(band); }, mode);
        StopIfAsked(stop);
        if (settings.strict && !PictureWarning(*source).empty())
            throw WarningRefused(PictureWarning(*source));
    });
    const PictureShape& shape = source->Shape();
    return {shape.width, shape.height, oriented, shape.alpha && !HoldsAlpha(settings.format), PictureWarning(*source),
            std::move(kept.leftOut)};
}

}  // namespace

ConvertedPicture ConvertFile(const BatchJob& job, const std::shared_ptr<const OutputFolder>& outputFolder,
                             const ConvertSettings& settings, Processors processors, const StopRequest& stop)
{
    try {
        return Convert(job, outputFolder, settings, processors, stop);
    } catch (...) {
        // A failure once the run was stopped is the stop: a wait on a standard stream woken, an
        // encoding given up.
        StopIfAsked(stop);
        throw;
    }
}
