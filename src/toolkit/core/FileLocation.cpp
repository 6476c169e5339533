#include "FileLocation.h"

#include "Format.h"
#include "Messages.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

constexpr int MaxLinks = 40;  // the kernel's own limit on links in a row

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The text of the link `name` in `folder`; nothing when it is no link.
std::optional<std::string> LinkText(int folder, const std::string& name)
{
    char text[PATH_MAX];
    const ssize_t n = readlinkat(folder, name.c_str(), text, sizeof text);
    if (n < 0 || size_t(n) == sizeof text)
        return std::nullopt;
    return std::string(text, size_t(n));
}

FileDescriptor OpenFolder(const std::string& path)
{
    return FileDescriptor(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// A name the user gave: links are followed as the system follows them; a loop is returned as it
// is, and cannot be written.
FileLocation Followed(const std::string& path, const EFCreateError& cannotCreate)
{
    // What the name leads to as the system follows it: anything but a regular file is refused
    // here (no call failed), as the walk below cannot follow a link into /proc/self/fd, such as
    // /dev/stdout, whose text names a pipe or a terminal rather than a file.
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        throw Because(cannotCreate, S_ISDIR(info.st_mode) ? EISDIR : 0);
    std::string target = path;
    for (int hop = 0;; ++hop) {
        FileLocation location{OpenFolder(FolderOf(target)), NameOf(target)};
        if (!location.folder.Opened())
            throw Because(cannotCreate, errno);
        const std::optional<std::string> text = LinkText(location.folder.Get(), location.name);
        if (!text || hop == MaxLinks)
            return location;
        target = text->front() == '/' ? *text : FolderOf(target) + "/" + *text;
    }
}

// A made name, resolved inside its folder.
class Beneath {
public:
    // `base` is the folder, open.
    Beneath(const OutputPath& path, int base, const EFCreateError& cannotCreate)
        : path_(path), cannotCreate_(cannotCreate), base_(base)
    {
    }

    FileLocation Locate() const
    {
        const fs::path folder = fs::path(path_.folder).lexically_normal();
        const fs::path relative = fs::path(path_.path).lexically_normal().lexically_relative(folder);
        if (relative.empty() || *relative.begin() == ".." || !relative.has_filename())
            throw Because(cannotCreate_, EINVAL);
        FileLocation location{MadeFolder(relative.parent_path()), relative.filename()};
        // A link is followed while it stays inside: its text is read from where it lies.
        std::string name = relative.string();
        for (int hop = 0;; ++hop) {
            struct stat info;
            if (fstatat(location.folder.Get(), location.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT && hop > 0)
                    throw Outside(Leads::Nowhere);
                return location;  // a new file, or one the writer's own checks refuse
            }
            if (!S_ISLNK(info.st_mode))
                return location;
            const std::optional<std::string> text = LinkText(location.folder.Get(), location.name);
            if (!text || hop == MaxLinks)
                throw Outside(Leads::Nowhere);
            if (text->empty() || text->front() == '/')
                throw Outside(Leads::Out);  // an absolute link is taken as leading out, whatever it names
            name = (fs::path(name).parent_path() / *text).string();
            location = {Open(fs::path(name).parent_path()), NameOf(name)};
        }
    }

private:
    // The folders on the way, each made when missing; the last one, open.
    FileDescriptor MadeFolder(const fs::path& relative) const
    {
        FileDescriptor folder = Open({});
        fs::path done;
        for (const fs::path& part : relative) {
            if (mkdirat(folder.Get(), part.c_str(), 0777) != 0 && errno != EEXIST)
                throw Because(cannotCreate_, errno);
            done /= part;
            folder = Open(done);
        }
        return folder;
    }

    // A folder inside the base, its links followed only while they stay inside.
    FileDescriptor Open(const fs::path& relative) const
    {
        open_how how{};
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        const std::string name = relative.empty() ? "." : relative.string();
        long fd;
        // EAGAIN: a rename elsewhere raced the walk, which is to be tried again.
        while ((fd = syscall(SYS_openat2, base_, name.c_str(), &how, sizeof how)) < 0 &&
               (errno == EAGAIN || errno == EINTR)) {
        }
        if (fd < 0 && errno == EXDEV)
            throw Outside(Leads::Out);
        if (fd < 0 && (errno == ENOENT || errno == ELOOP))
            throw Outside(Leads::Nowhere);  // a dangling link on the way, or a loop of them
        if (fd < 0)
            throw Because(cannotCreate_, errno);
        return FileDescriptor(int(fd));
    }

    enum class Leads { Out, Nowhere };
    EOutsideFolder Outside(Leads leads) const
    {
        if (leads == Leads::Nowhere)
            return EOutsideFolder(Format("%s leads to no file through a symbolic link", {path_.path}));
        return EOutsideFolder(Format("%s leads out of %s through a symbolic link", {path_.path, path_.folder}));
    }

    const OutputPath& path_;
    const EFCreateError& cannotCreate_;
    const int base_;
};

}  // namespace

FileLocation Locate(const OutputPath& path)
{
    const EFCreateError cannotCreate(Format(Msg::FCreateError, {path.path}));
    if (path.path.empty() || path.path.back() == '/' || path.path.find('\0') != std::string::npos)
        throw Because(cannotCreate, !path.path.empty() && path.path.back() == '/' ? EISDIR : EINVAL);
    if (path.folder.empty())
        return Followed(path.path, cannotCreate);
    if (path.opened) {
        if (path.opened->Fd() < 0)
            throw Because(cannotCreate, path.opened->Error());
        return Beneath(path, path.opened->Fd(), cannotCreate).Locate();
    }
    const FileDescriptor folder = OpenFolder(path.folder);
    if (!folder.Opened())
        throw Because(cannotCreate, errno);
    return Beneath(path, folder.Get(), cannotCreate).Locate();
}

OutputFolder::OutputFolder(std::string path) : path_(std::move(path))
{
    std::error_code made;
    fs::create_directories(path_, made);
    fd_ = OpenFolder(path_);
    if (!fd_.Opened())
        error_ = made ? made.value() : errno;
}
