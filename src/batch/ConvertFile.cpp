#include "ConvertFile.h"

#include "ColourProfile.h"
#include "PictureFiles.h"
#include "StandardStreams.h"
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

}  // namespace

ConvertedPicture ConvertFile(const BatchJob& job, const ConvertSettings& settings, Processors processors,
                             const std::atomic<bool>& stop)
{
    std::optional<StandardInputCopy> standardInput;
    if (job.input == kStandardStream)
        standardInput.emplace();
    std::unique_ptr<RowSource> source = OpenPicture(standardInput ? standardInput->Path() : job.input);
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
    const PictureShape& shape = source->Shape();
    return {shape.width, shape.height, oriented, shape.alpha && !HoldsAlpha(settings.format), source->Warning()};
}
