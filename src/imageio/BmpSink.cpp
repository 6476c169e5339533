// Bitmap files as the window saves them: 24 bits, written by the window's bitmap writer's plan.
// The file's size is known beforehand, so each band of rows is made and written straight to
// its place, in any order and from several threads at once, with no picture-sized buffer.
#include "BmpWriter.h"
#include "Formats.h"

#include <mutex>

namespace {

// Buffers for bands made at once on several threads, kept for the next bands.
class BufferPool {
public:
    std::vector<uint8_t> Take(size_t size)
    {
        std::vector<uint8_t> buffer;
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                buffer = std::move(free_.back());
                free_.pop_back();
            }
        }
        if (buffer.size() < size)
            buffer.resize(size);
        return buffer;
    }
    void Give(std::vector<uint8_t> buffer)
    {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(buffer));
    }

private:
    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> free_;
};

TBitmap Layout(const PictureShape& shape)
{
    TBitmap layout(shape.width, shape.height, 24);  // its rows are never touched
    if (shape.bitmapFile) {
        layout.Header() = shape.bitmapFile->header;
        layout.SetPalette(shape.bitmapFile->palette);
    }
    return layout;
}

class BmpSink : public RowSink {
public:
    explicit BmpSink(SinkSettings settings) : s_(std::move(settings)), plan_(Layout(s_.shape)) {}

    bool TakesAnyOrder() const override { return true; }

    void Write(const RowProducer& produce) override
    {
        FillFileAtomically(s_.output, plan_.FileSize(), [&](const FileRegionWriter& write) {
            write(0, plan_.Headers());
            produce([&](const RowBand& band) {
                WriteBand(band, write);
                return true;
            });
        }, s_.flush);
    }

private:
    // Consecutive rows are stored next to each other, bottom-up or top-down; the padding bytes
    // after each row stay zero.
    void WriteBand(const RowBand& band, const FileRegionWriter& write)
    {
        const size_t rowSize = plan_.RowSize();
        std::vector<uint8_t> rows = pool_.Take(rowSize * size_t(band.to - band.from));
        const uint64_t start = std::min(plan_.RowOffset(band.from), plan_.RowOffset(band.to - 1));
        for (int y = band.from; y < band.to; ++y) {
            s_.mapping.colour(band.colour[y - band.from], rows.data() + (plan_.RowOffset(y) - start), s_.shape.width);
        }
        write(start, std::span(rows.data(), rowSize * size_t(band.to - band.from)));
        pool_.Give(std::move(rows));
    }

    SinkSettings s_;
    BmpFilePlan plan_;
    BufferPool pool_;
};

}  // namespace

std::unique_ptr<RowSink> CreateBmp(SinkSettings settings) { return std::make_unique<BmpSink>(std::move(settings)); }
