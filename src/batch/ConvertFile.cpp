#include "ConvertFile.h"

#include "Format.h"
#include "OutputMetadata.h"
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

}  // namespace

ConvertedPicture ConvertFile(const BatchJob& job, const ConvertSettings& settings, Processors processors,
                             const std::atomic<bool>& stop)
{
    std::optional<StandardInputCopy> standardInput;
    if (job.input == kStandardStream)
        standardInput.emplace();
    const bool keepsMetadata = !settings.strip && KeepsMetadata(settings.format);
    std::unique_ptr<RowSource> source = OpenPicture(standardInput ? standardInput->Path() : job.input,
                                                    keepsMetadata ? MetadataReading::All : MetadataReading::OrientationOnly);
    const bool oriented = source->Metadata().orientation != 1;
    if (settings.autoOrient)
        source = Upright(std::move(source));
    if (job.output != kStandardStream)
        MakeNamedFolder(job);
    SinkSettings sink{OutputFor(job.output, job.outputFolder)};
    sink.shape = source->Shape();
    KeptMetadata kept;
    if (keepsMetadata)
        kept = MetadataForOutput(settings.format, source->Metadata(), sink.shape);
    sink.metadata = std::move(kept.metadata);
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
        if (settings.strict && !PictureWarning(*source).empty())
            throw WarningRefused(PictureWarning(*source));
    });
    return {source->Shape().width, source->Shape().height, oriented, PictureWarning(*source), std::move(kept.leftOut)};
}
