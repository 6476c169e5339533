#include "InputFile.h"

#include "Exception.h"
#include "Format.h"
#include "HugePages.h"
#include "Messages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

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
