#include "FileIO.h"

#include "DescriptorWrites.h"
#include "Exception.h"
#include "FileReplacement.h"
#include "Format.h"
#include "HugePages.h"
#include "Messages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>

namespace {

// Hands the producer a sink that writes the pieces in order at the file's current offset.
void WriteStream(int fd, const std::function<void(const FileSink&)>& produce)
{
    produce([fd](FilePieces pieces) {
        if (!WriteAll(fd, pieces))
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
void FillStream(int fd, uint64_t size, const std::function<void(const FileRegionWriter&)>& produce)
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
    if (!WriteAll(fd, FilePieces(&whole, 1)))
        throw EWriteError(Msg::WriteError, errno);
}

}  // namespace

InputFile::InputFile(const std::string& path) : fd_(-1), size_(0)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer, and a device may wait too.
    if (path.find('\0') == std::string::npos)
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    else
        errno = EINVAL;  // no file has such a name
    struct stat info;
    const bool opened = fd_ >= 0 && fstat(fd_, &info) == 0;
    if (!opened || !S_ISREG(info.st_mode)) {
        // No call fails for what is no regular file: a folder has the system's error for it,
        // another kind of file none.
        const int error = !opened ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
        if (fd_ >= 0)
            close(fd_);
        throw EFOpenError(Format(Msg::FOpenError, {path}), error);
    }
    size_ = uint64_t(info.st_size);
}

InputFile::~InputFile() { close(fd_); }

std::vector<uint8_t> InputFile::ReadHead(uint64_t count) const
{
    std::vector<uint8_t> bytes;
    try {
        bytes.reserve(size_t(std::min(count, size_)));
    } catch (const std::bad_alloc&) {
        RaiseNotEnoughMemory();
    }
    AdviseHugePages(bytes.data(), bytes.capacity());
    bytes.resize(bytes.capacity());
    bytes.resize(ReadAt(0, bytes));
    return bytes;
}

size_t InputFile::ReadAt(uint64_t offset, std::span<uint8_t> into) const
{
    size_t done = 0;
    while (done < into.size()) {
        const ssize_t n = pread(fd_, into.data() + done, into.size() - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EReadError(Msg::ReadError, errno);
        if (n == 0)
            break;  // the end of the file, which may have shrunk while it was read
        done += size_t(n);
    }
    return done;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    const InputFile file(path);
    return file.ReadHead(file.Size());
}

void WriteFileAtomically(const OutputPath& path, std::span<const uint8_t> bytes, FlushPolicy flush)
{
    StreamFileAtomically(path, [bytes](const FileSink& sink) { sink(FilePieces(&bytes, 1)); }, flush);
}

void StreamFileAtomically(const OutputPath& path, const std::function<void(const FileSink&)>& produce,
                          FlushPolicy flush)
{
    if (path.standardOutput)
        return WriteStream(STDOUT_FILENO, produce);
    FileReplacement replacement(path, flush);
    WriteStream(replacement.Fd(), produce);
    replacement.Commit();
}

void FillFileAtomically(const OutputPath& path, uint64_t size,
                        const std::function<void(const FileRegionWriter&)>& produce, FlushPolicy flush)
{
    if (path.standardOutput)
        return FillStream(STDOUT_FILENO, size, produce);
    FileReplacement replacement(path, flush);
    // Reserving the blocks first makes a full disk fail here rather than part way; the bytes
    // that no part covers read as zeros.
    if (!Reserve(replacement.Fd(), 0, size))
        throw EWriteError(Msg::WriteError, errno);
    WriteRegions(replacement.Fd(), produce, replacement.FlushesTemporary());
    replacement.Commit();
}
