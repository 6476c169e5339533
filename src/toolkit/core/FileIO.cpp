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
#include <atomic>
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

// Writes the bytes at the offset, going on after short writes and interruptions.
bool WriteAllAt(int fd, uint64_t offset, std::span<const uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = pwrite(fd, bytes.data(), bytes.size(), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes = bytes.subspan(size_t(n));
        offset += uint64_t(n);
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

// Writes zeros over bytes [from, to) of the file.
bool WriteZeros(int fd, uint64_t from, uint64_t to)
{
    static const std::vector<uint8_t> zeros(size_t{1} << 20);
    for (uint64_t at = from; at < to;) {
        const std::span<const uint8_t> piece(zeros.data(), size_t(std::min<uint64_t>(to - at, zeros.size())));
        if (!WriteAllAt(fd, at, piece))
            return false;
        at += piece.size();
    }
    return true;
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
    if (result != 0 && errno == EOPNOTSUPP)
        result = WriteZeros(fd, oldSize, size) ? 0 : -1;
    if (result != 0)
        (void)!ftruncate(fd, off_t(oldSize));
    return result == 0;
}

// The file a name stands for, checked before anything is written, and how it is to be replaced.
struct Target {
    EFCreateError cannotCreate;
    std::string path{};  // symbolic links followed
    struct stat old {};
    bool exists = false;
    bool inPlace = false;  // written over rather than renamed over
    bool flushed = true;   // the new content goes to the disk before the call returns
};

Target CheckedTarget(const std::string& path, FlushPolicy flush)
{
    Target t{EFCreateError(Format(Msg::FCreateError, {path}))};
    if (path.empty() || path.back() == '/' || path.find('\0') != std::string::npos)
        throw t.cannotCreate;
    t.path = LinkTarget(path);
    // An existing file keeps its mode and owner; one without write permission is read-only
    // for everyone here, the superuser included, and is left untouched.
    t.exists = stat(t.path.c_str(), &t.old) == 0;
    if (!t.exists && errno != ENOENT)
        throw t.cannotCreate;
    if (t.exists && (!S_ISREG(t.old.st_mode) || !Writable(t.path) || (t.old.st_mode & 0222) == 0))
        throw t.cannotCreate;
    t.inPlace = t.exists && !RenameIsHarmless(t.old, FolderOf(t.path));
    t.flushed = flush == FlushPolicy::Always || t.exists;
    return t;
}

// Writes the new content into an open file.
using ContentWriter = std::function<void(int fd)>;

// Writes over the existing file itself, which keeps its names, owner and permissions: the new
// size is reserved first, so that a full disk is found before any old byte is overwritten.
void WriteInPlace(const Target& t, uint64_t size, const ContentWriter& write)
{
    FileDescriptor fd(open(t.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat opened;
    if (fd.Get() < 0 || fstat(fd.Get(), &opened) != 0 || opened.st_dev != t.old.st_dev || opened.st_ino != t.old.st_ino)
        throw t.cannotCreate;
    if (!Reserve(fd.Get(), uint64_t(t.old.st_size), size))
        throw EWriteError(Msg::WriteError);
    write(fd.Get());
    if (fsync(fd.Get()) != 0 || ftruncate(fd.Get(), off_t(size)) != 0 || fsync(fd.Get()) != 0 || !fd.Close())
        throw EWriteError(Msg::WriteError);
}

// Writes a temporary file beside the target and renames it over the target.
void ReplaceByRename(const Target& t, const ContentWriter& write)
{
    const std::string folder = FolderOf(t.path);
    TemporaryFile temporary(folder);
    if (!temporary.Opened())
        throw t.cannotCreate;
    if (t.exists)
        DropCachedPages(t.path);
    write(temporary.Fd());
    if (t.flushed && fsync(temporary.Fd()) != 0)
        throw EWriteError(Msg::WriteError);
    if (t.exists) {
        fchmod(temporary.Fd(), t.old.st_mode & 07777);
        (void)!fchown(temporary.Fd(), uid_t(-1), t.old.st_gid);  // the group, where the user may
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(temporary.Fd(), 0666 & ~mask);
    }
    if (!temporary.Close())
        throw EWriteError(Msg::WriteError);
    if (!temporary.RenameTo(t.path))
        throw t.cannotCreate;
    if (t.flushed)
        SyncFolder(folder);
}

// Hands the producer a sink that writes the pieces in order at the file's current offset.
void WriteStream(int fd, const std::function<void(const FileSink&)>& produce)
{
    produce([fd](FilePieces pieces) {
        if (!WriteAll(fd, pieces))
            throw EWriteError(Msg::WriteError);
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
            throw EWriteError(Msg::WriteError);
        if (flushed && (unflushed += bytes.size()) >= WritebackBytes) {
            unflushed = 0;
            sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        }
    });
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
            throw EReadError(Msg::ReadError);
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

void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, FlushPolicy flush)
{
    StreamFileAtomically(path, [bytes](const FileSink& sink) { sink(FilePieces(&bytes, 1)); }, flush);
}

void StreamFileAtomically(const std::string& path, const std::function<void(const FileSink&)>& produce,
                          FlushPolicy flush)
{
    const Target t = CheckedTarget(path, flush);
    const ContentWriter write = [&produce](int fd) { WriteStream(fd, produce); };
    if (!t.inPlace) {
        ReplaceByRename(t, write);
        return;
    }
    // The content is produced once only to learn its size; a producer that fails does so
    // before the file is touched.
    uint64_t size = 0;
    produce([&size](FilePieces pieces) {
        for (std::span<const uint8_t> piece : pieces)
            size += piece.size();
    });
    WriteInPlace(t, size, write);
}

void FillFileAtomically(const std::string& path, uint64_t size,
                        const std::function<void(const FileRegionWriter&)>& produce, FlushPolicy flush)
{
    const Target t = CheckedTarget(path, flush);
    if (t.inPlace) {
        // Bytes that no part covers read as zeros here too, not as the old file's.
        WriteInPlace(t, size, [&](int fd) {
            if (!WriteZeros(fd, 0, size))
                throw EWriteError(Msg::WriteError);
            WriteRegions(fd, produce, t.flushed);
        });
        return;
    }
    // Reserving the blocks first makes a full disk fail here rather than part way.
    ReplaceByRename(t, [&](int fd) {
        if (!Reserve(fd, 0, size))
            throw EWriteError(Msg::WriteError);
        WriteRegions(fd, produce, t.flushed);
    });
}
