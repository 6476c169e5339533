#include "FileWriters.h"

#include "DescriptorWrites.h"
#include "Exception.h"
#include "FileReplacement.h"
#include "Messages.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

namespace {

// Hands the producer a sink that writes the pieces in order at the file's current offset,
// giving up a wait for room once `wake` is readable (none when negative).
void WriteStream(int fd, const std::function<void(const FileSink&)>& produce, int wake = -1)
{
    produce([fd, wake](FilePieces pieces) {
        if (!WriteAllUnlessWoken(fd, pieces, wake))
            throw EWriteError(Msg::WriteError, errno);
    });
}

// Hands the producer a writer that puts each part at its offset, from any thread. For a file
// to be flushed, every few megabytes what was written so far starts on its way to the disk, so
// that the flush before the file is put in place has little left to wait for; smaller steps
// would cost the disk more requests than they save.
void WriteRegions(int fd, const std::function<void(const FileRegionWriter&)>& produce, bool flushed)
{
    constexpr uint64_t WritebackBytes = uint64_t{8} << 20;
    std::atomic<uint64_t> unflushed = 0;
    produce([fd, flushed, &unflushed](uint64_t offset, std::span<const uint8_t> bytes) {
        if (!WriteAllAt(fd, offset, bytes))
            throw EWriteError(Msg::WriteError, errno);
        if (flushed && (unflushed += bytes.size()) >= WritebackBytes) {
            unflushed = 0;
            sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        }
    });
}

// Standard output takes bytes in order only: the parts are gathered in memory first.
void FillStream(int fd, uint64_t size, const std::function<void(const FileRegionWriter&)>& produce, int wake)
{
    std::vector<uint8_t> content;
    try {
        content.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        RaiseNotEnoughMemory();
    }
    produce([&content](uint64_t offset, std::span<const uint8_t> bytes) {
        if (offset > content.size() || bytes.size() > content.size() - offset)
            throw EWriteError(Msg::WriteError, EINVAL);  // a part beyond the file's size
        std::ranges::copy(bytes, content.begin() + std::ptrdiff_t(offset));
    });
    const std::span<const uint8_t> whole(content);
    if (!WriteAllUnlessWoken(fd, FilePieces(&whole, 1), wake))
        throw EWriteError(Msg::WriteError, errno);
}

}  // namespace

void WriteFileWhole(const OutputPath& path, std::span<const uint8_t> bytes, FlushPolicy flush)
{
    StreamFileWhole(path, [bytes](const FileSink& sink) { sink(FilePieces(&bytes, 1)); }, flush);
}

void StreamFileWhole(const OutputPath& path, const std::function<void(const FileSink&)>& produce,
                          FlushPolicy flush)
{
    if (path.standardOutput)
        return WriteStream(STDOUT_FILENO, produce, path.wake);
    FileReplacement replacement(path, flush);
    WriteStream(replacement.Fd(), produce);
    replacement.Commit();
}

void FillFileWhole(const OutputPath& path, uint64_t size,
                        const std::function<void(const FileRegionWriter&)>& produce, FlushPolicy flush)
{
    if (path.standardOutput)
        return FillStream(STDOUT_FILENO, size, produce, path.wake);
    FileReplacement replacement(path, flush);
    // Reserving the blocks first makes a full disk fail here rather than part way; the bytes
    // that no part covers read as zeros.
    if (!Reserve(replacement.Fd(), 0, size))
        throw EWriteError(Msg::WriteError, errno);
    WriteRegions(replacement.Fd(), produce, replacement.FlushesTemporary());
    replacement.Commit();
}
