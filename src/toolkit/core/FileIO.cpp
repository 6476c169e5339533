#include "FileIO.h"

#include "Exception.h"
#include "Format.h"
#include "HugePages.h"
#include "Messages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>

namespace {

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    bool Close()
    {
        const bool closed = fd_ < 0 || close(fd_) == 0;
        fd_ = -1;
        return closed;
    }

private:
    int fd_;
};

// Writes all pieces in order with gathering writes, going on after short writes and
// interruptions.
bool WriteAll(int fd, FilePieces pieces)
{
    std::vector<iovec> vectors;
    vectors.reserve(pieces.size());
    for (std::span<const uint8_t> piece : pieces)
        if (!piece.empty())
            vectors.push_back({const_cast<uint8_t*>(piece.data()), piece.size()});
    size_t next = 0;
    while (next < vectors.size()) {
        const ssize_t n = writev(fd, &vectors[next], int(std::min<size_t>(vectors.size() - next, IOV_MAX)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        size_t written = size_t(n);
        for (; next < vectors.size() && written >= vectors[next].iov_len; ++next)
            written -= vectors[next].iov_len;
        if (written > 0) {
            vectors[next].iov_base = static_cast<uint8_t*>(vectors[next].iov_base) + written;
            vectors[next].iov_len -= written;
        }
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a name stands for: symbolic links are followed, a dangling one too, so that a link is
// written through and never replaced. A loop of links is returned as it is; it cannot be opened.
std::string LinkTarget(std::string path)
{
    constexpr int MaxLinks = 40;  // the kernel's own limit on links in a row
    for (int hop = 0; hop < MaxLinks; ++hop) {
        char next[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), next, sizeof next);
        if (n < 0 || size_t(n) == sizeof next)
            return path;
        path = next[0] == '/' ? std::string(next, size_t(n)) : FolderOf(path) + "/" + std::string(next, size_t(n));
    }
    return path;
}

bool Writable(const std::string& path) { return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

// Renaming a new file over the old one changes the file's identity: its other names keep the
// old content and the new one belongs to the user, in a folder the user must be able to write.
// That is harmless only for a file with one name that the user owns, in a writable folder.
bool RenameIsHarmless(const struct stat& old, const std::string& folder)
{
    return old.st_nlink == 1 && old.st_uid == geteuid() && Writable(folder);
}

// A temporary file beside the target, removed again unless it is renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& folder)
        : name_(folder + "/.tintara-XXXXXX"), fd_(mkstemp(name_.data())), created_(fd_.Get() >= 0)
    {
    }
    ~TemporaryFile()
    {
        fd_.Close();
        if (created_ && !renamed_)
            unlink(name_.c_str());
    }
    bool Opened() const { return created_; }
    int Fd() const { return fd_.Get(); }
    bool Close() { return fd_.Close(); }
    bool RenameTo(const std::string& target)
    {
        renamed_ = rename(name_.c_str(), target.c_str()) == 0;
        return renamed_;
    }

private:
    std::string name_;
    FileDescriptor fd_;
    bool created_;
    bool renamed_ = false;
};

// An old file's cached pages are of no use once it is replaced: dropping them before the new
// file is written lets its pages reuse that memory and spares the replacement their eviction
// (a few tens of milliseconds for a photo-sized file). Clean pages only; the file is untouched.
void DropCachedPages(const std::string& path)
{
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() >= 0)
        posix_fadvise(fd.Get(), 0, 0, POSIX_FADV_DONTNEED);
}

void SyncFolder(const std::string& folder)
{
    FileDescriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0)
        fsync(fd.Get());
}

// Makes the disk hold `size` bytes for the file before anything is written over it: fallocate,
// or, where the file system has none, zeros written after the old end. No old byte changes; a
// refusal cuts the file back to its old size. (Holes inside a sparse old file are reserved only
// by fallocate.)
bool Reserve(int fd, uint64_t oldSize, uint64_t size)
{
    int result;
    while ((result = fallocate(fd, 0, 0, off_t(size))) != 0 && errno == EINTR) {
    }
    if (result != 0 && errno == EOPNOTSUPP) {
        static const std::vector<uint8_t> zeros(size_t{1} << 20);
        result = 0;
        for (uint64_t at = oldSize; at < size && result == 0;) {
            const ssize_t n = pwrite(fd, zeros.data(), size_t(std::min<uint64_t>(size - at, zeros.size())), off_t(at));
            if (n > 0)
                at += uint64_t(n);
            else if (n == 0 || errno != EINTR)
                result = -1;
        }
    }
    if (result != 0)
        (void)!ftruncate(fd, off_t(oldSize));
    return result == 0;
}

void Produce(const std::function<void(const FileSink&)>& produce, int fd)
{
    produce([fd](FilePieces pieces) {
        if (!WriteAll(fd, pieces))
            throw EWriteError(Msg::WriteError);
    });
}

// Writes over the existing file itself, which keeps its names, owner and permissions. The
// content is produced once only to learn its size; a producer that fails does so before the
// file is touched.
void WriteInPlace(const std::string& target, const struct stat& old,
                  const std::function<void(const FileSink&)>& produce, const EFCreateError& cannotCreate)
{
    uint64_t size = 0;
    produce([&size](FilePieces pieces) {
        for (std::span<const uint8_t> piece : pieces)
            size += piece.size();
    });
    FileDescriptor fd(open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat opened;
    if (fd.Get() < 0 || fstat(fd.Get(), &opened) != 0 || opened.st_dev != old.st_dev || opened.st_ino != old.st_ino)
        throw cannotCreate;
    if (!Reserve(fd.Get(), uint64_t(old.st_size), size))
        throw EWriteError(Msg::WriteError);
    Produce(produce, fd.Get());
    if (fsync(fd.Get()) != 0 || ftruncate(fd.Get(), off_t(size)) != 0 || fsync(fd.Get()) != 0 || !fd.Close())
        throw EWriteError(Msg::WriteError);
}

// Writes a temporary file beside the target and renames it over the target.
void ReplaceByRename(const std::string& target, const struct stat* old,
                     const std::function<void(const FileSink&)>& produce, const EFCreateError& cannotCreate)
{
    const std::string folder = FolderOf(target);
    TemporaryFile temporary(folder);
    if (!temporary.Opened())
        throw cannotCreate;
    if (old)
        DropCachedPages(target);
    Produce(produce, temporary.Fd());
    if (fsync(temporary.Fd()) != 0)
        throw EWriteError(Msg::WriteError);
    if (old) {
        fchmod(temporary.Fd(), old->st_mode & 07777);
        (void)!fchown(temporary.Fd(), uid_t(-1), old->st_gid);  // the group, where the user may
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(temporary.Fd(), 0666 & ~mask);
    }
    if (!temporary.Close())
        throw EWriteError(Msg::WriteError);
    if (!temporary.RenameTo(target))
        throw cannotCreate;
    SyncFolder(folder);
}

}  // namespace

InputFile::InputFile(const std::string& path) : fd_(-1), size_(0)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer, and a device may wait too.
    if (path.find('\0') == std::string::npos)
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat info;
    if (fd_ < 0 || fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd_ >= 0)
            close(fd_);
        throw EFOpenError(Format(Msg::FOpenError, {path}));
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
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pread(fd_, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EReadError(Msg::ReadError);
        if (n == 0)
            break;  // the file shrank while it was read
        done += size_t(n);
    }
    bytes.resize(done);
    return bytes;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    const InputFile file(path);
    return file.ReadHead(file.Size());
}

void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes)
{
    StreamFileAtomically(path, [bytes](const FileSink& sink) { sink(FilePieces(&bytes, 1)); });
}

void StreamFileAtomically(const std::string& path, const std::function<void(const FileSink&)>& produce)
{
    const EFCreateError cannotCreate(Format(Msg::FCreateError, {path}));
    if (path.empty() || path.back() == '/' || path.find('\0') != std::string::npos)
        throw cannotCreate;
    const std::string target = LinkTarget(path);
    // An existing file keeps its mode and owner; one without write permission is read-only
    // for everyone here, the superuser included, and is left untouched.
    struct stat old;
    const bool exists = stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        throw cannotCreate;
    if (exists && (!S_ISREG(old.st_mode) || !Writable(target) || (old.st_mode & 0222) == 0))
        throw cannotCreate;
    if (exists && !RenameIsHarmless(old, FolderOf(target)))
        WriteInPlace(target, old, produce, cannotCreate);
    else
        ReplaceByRename(target, exists ? &old : nullptr, produce, cannotCreate);
}
