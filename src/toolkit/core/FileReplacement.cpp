#include "FileReplacement.h"

#include "DescriptorWrites.h"
#include "Format.h"
#include "Messages.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/sendfile.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

bool Writable(int folder, const char* name) { return faccessat(folder, name, W_OK, AT_EACCESS) == 0; }

// The kernel's own interfaces (/proc, /sys and their kind), whose files show as regular files
// but take what is written into them as settings, not as content to keep.
bool KernelInterface(decltype(statfs::f_type) type)
{
    static constexpr decltype(statfs::f_type) Interfaces[] = {
        PROC_SUPER_MAGIC, SYSFS_MAGIC, DEBUGFS_MAGIC, TRACEFS_MAGIC, SECURITYFS_MAGIC, SELINUX_MAGIC,
        SMACK_MAGIC, AAFS_MAGIC, CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, RDTGROUP_SUPER_MAGIC, BPF_FS_MAGIC,
        EFIVARFS_MAGIC, PSTOREFS_MAGIC, BINFMTFS_MAGIC, NSFS_MAGIC, OPENPROM_SUPER_MAGIC, USBDEVICE_SUPER_MAGIC};
    return std::ranges::find(Interfaces, type) != std::end(Interfaces);
}

// Whether an existing regular file is one that its file system stores, rather than a file of
// the kernel's interfaces.
bool StoredFile(int folder, const char* name)
{
    const FileDescriptor file(openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct statfs system;
    return file.Opened() && fstatfs(file.Get(), &system) == 0 && !KernelInterface(system.f_type);
}

// Renaming a new file over the old one changes the file's identity: its other names keep the
// old content and the new one belongs to the user, in a folder the user must be able to write.
// That is harmless only for a file with one name that the user owns, in a writable folder.
bool RenameIsHarmless(const struct stat& old, int folder)
{
    return old.st_nlink == 1 && old.st_uid == geteuid() && Writable(folder, ".");
}

// A file made with O_TMPFILE has no name until it is linked, which takes its /proc/self/fd path.
bool CanLinkUnnamedFiles()
{
    static const bool can = access("/proc/self/fd", X_OK) == 0;
    return can;
}

// The mode is that of a new file (with the umask and the folder's default ACL applied), or 0600
// for one that takes an old file's mode only once it is complete.
FileDescriptor UnnamedFile(int folder, mode_t mode)
{
    if (!CanLinkUnnamedFiles())
        return FileDescriptor();
    return FileDescriptor(openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
}

FileDescriptor NamedFile(int folder, const std::string& name, mode_t mode)
{
    return FileDescriptor(openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
}

// A name for a temporary file that no other file is likely to have.
std::string TemporaryName()
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint8_t random[8] = {};
    (void)!getrandom(random, sizeof random, 0);
    std::string name = ".tintara-";
    for (uint8_t r : random)
        name += Letters[r % (sizeof Letters - 1)];
    return name;
}

// Calls `make` with fresh temporary names until one is not taken; the name made, or empty.
template <class Make>
std::string WithFreeName(Make make)
{
    constexpr int Attempts = 100;
    for (int i = 0; i < Attempts; ++i) {
        const std::string name = TemporaryName();
        if (make(name))
            return name;
        if (errno != EEXIST)
            break;
    }
    return {};
}

// A file in the folder that nothing else can see: unnamed, or named and at once removed again.
FileDescriptor AnonymousFile(int folder)
{
    FileDescriptor file = UnnamedFile(folder, 0600);
    if (!file.Opened()) {
        const std::string name = WithFreeName([&](const std::string& candidate) {
            file = NamedFile(folder, candidate, 0600);
            return file.Opened();
        });
        if (!name.empty())
            unlinkat(folder, name.c_str(), 0);
    }
    return file;
}

// A file in the temporary folder ($TMPDIR, else /tmp). Raises ETemporaryFolder, which names the
// folder, when none can be made there.
FileDescriptor InTemporaryFolder(const EFCreateError& cannotCreate)
{
    const char* variable = std::getenv("TMPDIR");
    const std::string name = variable && *variable ? variable : "/tmp";
    const FileDescriptor folder(open(name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    FileDescriptor file = folder.Opened() ? AnonymousFile(folder.Get()) : FileDescriptor();
    if (!file.Opened())
        throw ETemporaryFolder(cannotCreate.Message(), errno, name);
    return file;
}

// Copies `size` bytes from the start of one file to the other's offset, within the kernel.
bool CopyAll(int from, int to, uint64_t size)
{
    off_t offset = 0;
    while (uint64_t(offset) < size) {
        const ssize_t n = sendfile(to, from, &offset, size_t(size - uint64_t(offset)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
    }
    return true;
}

// An old file's cached pages are of no use once it is replaced: dropping them before the new
// file is written lets its pages reuse that memory and spares the replacement their eviction
// (a few tens of milliseconds for a photo-sized file). Clean pages only; the file is untouched.
void DropCachedPages(int folder, const std::string& name)
{
    FileDescriptor fd(openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.Opened())
        posix_fadvise(fd.Get(), 0, 0, POSIX_FADV_DONTNEED);
}

void SyncFolder(int folder)
{
    FileDescriptor fd(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Opened())
        fsync(fd.Get());
}

void Lock(int fd)
{
    while (flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            throw EWriteError(Msg::WriteError, errno);
}

}  // namespace

FileReplacement::FileReplacement(const OutputPath& path, FlushPolicy flush)
    : cannotCreate_(Format(Msg::FCreateError, {path.path})), location_(Locate(path))
{
    const int folder = location_.folder.Get();
    const char* name = location_.name.c_str();
    // An existing file keeps its mode and owner; one without write permission is read-only
    // for everyone here, the superuser included, and is left untouched.
    exists_ = fstatat(folder, name, &old_, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists_ && errno != ENOENT)
        throw Because(cannotCreate_, errno);
    if (exists_ && S_ISDIR(old_.st_mode))
        throw Because(cannotCreate_, EISDIR);
    // Anything else but a stored regular file (a device, a pipe, a file of the kernel's
    // interfaces) is refused before anything is written into it; no call failed.
    if (exists_ && !(S_ISREG(old_.st_mode) && StoredFile(folder, name)))
        throw Because(cannotCreate_, 0);
    if (exists_ && !Writable(folder, name))
        throw Because(cannotCreate_, errno);
    if (exists_ && (old_.st_mode & 0222) == 0)
        throw Because(cannotCreate_, EACCES);
    inPlace_ = exists_ && !RenameIsHarmless(old_, folder);
    flushed_ = flush == FlushPolicy::Always || exists_;
    MakeTemporary();
    if (exists_ && !inPlace_)
        DropCachedPages(folder, location_.name);
}

FileReplacement::~FileReplacement()
{
    temporary_.Close();
    if (!temporaryName_.empty())
        unlinkat(location_.folder.Get(), temporaryName_.c_str(), 0);
}

// A file that is renamed into place is made in its folder, unnamed where the file system allows.
// One that is copied has no use for a name, and goes to the temporary folder when the file's own
// folder takes no new file.
void FileReplacement::MakeTemporary()
{
    const int folder = location_.folder.Get();
    const mode_t mode = exists_ ? 0600 : 0666;
    if (inPlace_) {
        temporary_ = AnonymousFile(folder);
        if (!temporary_.Opened())
            temporary_ = InTemporaryFolder(cannotCreate_);
    } else if (temporary_ = UnnamedFile(folder, mode); !temporary_.Opened()) {
        temporaryName_ = WithFreeName([&](const std::string& candidate) {
            temporary_ = NamedFile(folder, candidate, mode);
            return temporary_.Opened();
        });
    }
    if (!temporary_.Opened())
        throw Because(cannotCreate_, errno);
}

void FileReplacement::Commit()
{
    if (inPlace_)
        CopyInPlace();
    else
        Rename();
}

// The temporary file takes the file's name. An unnamed one is linked to it, or, where a file has
// the name, linked to a temporary name and renamed over it: that name exists only between two
// system calls.
void FileReplacement::Rename()
{
    const int folder = location_.folder.Get(), fd = temporary_.Get();
    if (flushed_ && fsync(fd) != 0)
        throw EWriteError(Msg::WriteError, errno);
    if (exists_) {
        fchmod(fd, old_.st_mode & 07777);
        (void)!fchown(fd, uid_t(-1), old_.st_gid);  // the group, where the user may
    }
    if (temporaryName_.empty()) {
        const std::string unnamed = "/proc/self/fd/" + std::to_string(fd);
        const auto link = [&](const std::string& name) {
            return linkat(AT_FDCWD, unnamed.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
        };
        if (!exists_ && link(location_.name)) {
            if (!temporary_.Close())
                throw EWriteError(Msg::WriteError, errno);
            if (flushed_)
                SyncFolder(folder);
            return;
        }
        if ((temporaryName_ = WithFreeName(link)).empty())
            throw Because(cannotCreate_, errno);
    }
    if (!temporary_.Close())
        throw EWriteError(Msg::WriteError, errno);
    if (renameat(folder, temporaryName_.c_str(), folder, location_.name.c_str()) != 0)
        throw Because(cannotCreate_, errno);
    temporaryName_.clear();
    if (flushed_)
        SyncFolder(folder);
}

// Copies the content over the old file, which keeps its names, owner and permissions. The lock
// keeps two writers from mixing their contents; the new size is reserved first, so that a full
// disk is found before any old byte is overwritten.
void FileReplacement::CopyInPlace()
{
    FileDescriptor target(
        openat(location_.folder.Get(), location_.name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    struct stat opened, content;
    if (!target.Opened() || fstat(target.Get(), &opened) != 0 || opened.st_dev != old_.st_dev || opened.st_ino != old_.st_ino)
        throw Because(cannotCreate_, errno);
    Lock(target.Get());
    if (fstat(target.Get(), &opened) != 0 || fstat(temporary_.Get(), &content) != 0)
        throw EWriteError(Msg::WriteError, errno);
    const uint64_t size = uint64_t(content.st_size);
    if (!Reserve(target.Get(), uint64_t(opened.st_size), size) || !CopyAll(temporary_.Get(), target.Get(), size) ||
        fsync(target.Get()) != 0 || ftruncate(target.Get(), off_t(size)) != 0 || fsync(target.Get()) != 0 ||
        !target.Close())
        throw EWriteError(Msg::WriteError, errno);
}
