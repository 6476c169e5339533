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

// The file a name stands for: a symbolic link is replaced through, not over.
std::string ResolvedTarget(const std::string& path)
{
    char resolved[PATH_MAX];
    struct stat link;
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && realpath(path.c_str(), resolved))
        return resolved;
    return path;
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

// A file being replaced: the target's checks, then a temporary file beside it that either
// replaces the target, complete, or is removed. The old file is untouched until Commit.
class Replacement {
public:
    explicit Replacement(const std::string& path)
        : cannotCreate_(Format(Msg::FCreateError, {path})), target_(Checked(path)),
          folder_(FolderOf(target_)), temporary_(folder_)
    {
        if (!temporary_.Opened())
            throw cannotCreate_;
        if (exists_)
            DropCachedPages(target_);
    }

    int Fd() const { return temporary_.Fd(); }

    // Flushes the temporary file, gives it the old file's permissions (or the usual ones for a
    // new file) and renames it over the target.
    void Commit()
    {
        if (fsync(temporary_.Fd()) != 0)
            throw EWriteError(Msg::WriteError);
        if (exists_) {
            fchmod(temporary_.Fd(), old_.st_mode & 07777);
            (void)!fchown(temporary_.Fd(), old_.st_uid, old_.st_gid);  // only the superuser can give it away
        } else {
            const mode_t mask = umask(0);
            umask(mask);
            fchmod(temporary_.Fd(), 0666 & ~mask);
        }
        if (!temporary_.Close())
            throw EWriteError(Msg::WriteError);
        if (!temporary_.RenameTo(target_))
            throw cannotCreate_;
        SyncFolder(folder_);
    }

private:
    // The file the name stands for, refused when it cannot be replaced. An existing file keeps
    // its mode and owner; one without write permission is read-only for everyone here, the
    // superuser included, and is left untouched.
    std::string Checked(const std::string& path)
    {
        if (path.empty() || path.back() == '/' || path.find('\0') != std::string::npos)
            throw cannotCreate_;
        std::string target = ResolvedTarget(path);
        exists_ = stat(target.c_str(), &old_) == 0;
        if (!exists_ && errno != ENOENT)
            throw cannotCreate_;
        if (exists_ && (!S_ISREG(old_.st_mode) || access(target.c_str(), W_OK) != 0 || (old_.st_mode & 0222) == 0))
            throw cannotCreate_;
        return target;
    }

    EFCreateError cannotCreate_;
    struct stat old_ {};
    bool exists_ = false;
    std::string target_;
    std::string folder_;
    TemporaryFile temporary_;
};

}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    if (path.find('\0') != std::string::npos || fd.Get() < 0 || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw EFOpenError(Format(Msg::FOpenError, {path}));
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(info.st_size));
    AdviseHugePages(bytes.data(), bytes.capacity());
    bytes.resize(size_t(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = read(fd.Get(), bytes.data() + done, bytes.size() - done);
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

void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes)
{
    StreamFileAtomically(path, [bytes](const FileSink& sink) { sink(FilePieces(&bytes, 1)); });
}

void StreamFileAtomically(const std::string& path, const std::function<void(const FileSink&)>& produce)
{
    Replacement replacement(path);
    produce([&replacement](FilePieces pieces) {
        if (!WriteAll(replacement.Fd(), pieces))
            throw EWriteError(Msg::WriteError);
    });
    replacement.Commit();
}

void FillFileAtomically(const std::string& path, uint64_t size,
                        const std::function<void(const FileRegionWriter&)>& produce)
{
    Replacement replacement(path);
    // Reserving the blocks first makes a full disk fail here rather than part way; a file
    // system that cannot reserve them gets the size alone.
    const int fd = replacement.Fd();
    const int reserved = posix_fallocate(fd, 0, off_t(size));
    const bool unsupported = reserved == EOPNOTSUPP || reserved == EINVAL;
    if (reserved != 0 && (!unsupported || ftruncate(fd, off_t(size)) != 0))
        throw EWriteError(Msg::WriteError);
    // Every few megabytes what was written so far starts on its way to the disk, so that the
    // flush before the rename has little left to wait for; smaller writes would cost the disk
    // more requests than they save.
    constexpr uint64_t kWritebackBytes = uint64_t{8} << 20;
    std::atomic<uint64_t> unflushed = 0;
    produce([fd, &unflushed](uint64_t offset, std::span<const uint8_t> bytes) {
        if (!WriteAllAt(fd, offset, bytes))
            throw EWriteError(Msg::WriteError);
        if ((unflushed += bytes.size()) >= kWritebackBytes) {
            unflushed = 0;
            sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        }
    });
    replacement.Commit();
}
