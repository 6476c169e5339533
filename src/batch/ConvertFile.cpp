#include "ConvertFile.h"

#include "ColourProfile.h"
#include "PictureFiles.h"
#include "Upright.h"

#include <filesystem>

ConvertedPicture ConvertFile(const BatchJob& job, const ConvertSettings& settings, Processors processors,
                             const std::atomic<bool>& stop)
{
    std::unique_ptr<RowSource> source = OpenPicture(job.input);
    const bool oriented = source->Metadata().orientation != 1;
    if (settings.autoOrient)
        source = Upright(std::move(source));
    // The output's folder (-d, mirrored sub-folders) is made when missing; one that cannot be
    // made fails the write with the window's message.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(job.output).parent_path(), ignored);
    SinkSettings sink;
    sink.path = job.output;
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
    writer->Write([&](const RowTaker& take) {
        if (stop)
            throw BatchStopped();
        source->Read([&](const RowBand& band) { return !stop && take(band); }, mode);
        // Thrown inside the writing, so that the writer leaves no file behind.
        if (stop)
            throw BatchStopped();
    });
    return {source->Shape().width, source->Shape().height, oriented};
}
