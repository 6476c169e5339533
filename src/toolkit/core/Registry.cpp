#include "Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "Exception.h"
#include "Format.h"
#include "Messages.h"

namespace {

// Read failures are caught and repaired by the program, never shown.
constexpr const char* kNoKeyOpen = "'%s' を読み込めません (キーが開いていません)";
constexpr const char* kValueMissing = "'%s' がありません";
constexpr const char* kWrongType = "'%s' のデータ型が違います";

const char* RootName(HKEY) { return "HKEY_CURRENT_USER"; }

// The file as found: its document, or why there is none.
struct StoreFile {
    enum class State { Missing, Parsed, Broken, Unreadable };
    State state = State::Missing;
    RegDocument doc = NewRegistryDocument();
    std::string brokenText;  // Broken: the file's text, kept aside before it is replaced
};

std::string ConfigFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : "";
    }
    return std::string(home) + "/.config";
}

bool ReadWhole(const std::string& path, std::string& text, int& error)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    char buf[8192];
    ssize_t n;
    text.clear();
    while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buf, size_t(n));
    error = n < 0 ? errno : 0;
    close(fd);
    return n == 0;
}

StoreFile LoadStore(const std::string& path)
{
    StoreFile file;
    std::string text;
    int error = 0;
    if (!ReadWhole(path, text, error)) {
        // A missing folder or file, or a file where a folder should be, is an empty store.
        const bool missing = error == ENOENT || error == ENOTDIR;
        file.state = missing ? StoreFile::State::Missing : StoreFile::State::Unreadable;
        return file;
    }
    if (auto doc = ParseRegistryText(text)) {
        file.state = StoreFile::State::Parsed;
        file.doc = std::move(*doc);
    } else {
        file.state = StoreFile::State::Broken;
        file.brokenText = std::move(text);
    }
    return file;
}

// mkdir -p; new folders are private to the user, as the XDG rules ask.
bool MakeFolders(const std::string& folder)
{
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos < folder.size() && folder[pos] != '/')
            continue;
        const std::string part = folder.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const std::string& text)
{
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno != EINTR)
            return false;
        done += n > 0 ? size_t(n) : 0;
    }
    return true;
}

// Replaces the file so that it is always either the old or the new text: the text goes to a
// temporary file in the same folder, is flushed to disk and renamed over the old one, whose
// permissions it takes.
bool ReplaceFile(const std::string& path, const std::string& text)
{
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    struct stat old;
    bool ok = (stat(path.c_str(), &old) != 0 || fchmod(fd, old.st_mode & 07777) == 0) &&
              WriteAll(fd, text) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    if (const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
        fsync(dirFd);  // makes the rename itself durable; the file is complete either way
        close(dirFd);
    }
    return true;
}

bool SaveStore(const std::string& path, const StoreFile& file)
{
    if (file.state == StoreFile::State::Unreadable)
        return false;  // its content is unknown, so it must not be overwritten
    if (!MakeFolders(path.substr(0, path.rfind('/'))))
        return false;
    if (file.state == StoreFile::State::Broken && !ReplaceFile(path + ".broken", file.brokenText))
        return false;
    return ReplaceFile(path, FormatRegistryText(file.doc));
}

}  // namespace

TRegistry::~TRegistry()
{
    CloseKey();
}

std::string TRegistry::FileName()
{
    return ConfigFolder() + "/Korvel/Tintara.reg";
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate)
{
    CloseKey();
    const std::string path =
        std::string(RootName(RootKey)) + "\\" + (key.starts_with('\\') ? key.substr(1) : key);
    StoreFile file = LoadStore(FileName());
    if (file.state == StoreFile::State::Unreadable)
        return false;
    if (!HasKey(file.doc, path)) {
        if (!canCreate)
            return false;
        AddKey(file.doc, path);
        if (!SaveStore(FileName(), file))
            return false;
    }
    FCurrentKey = path;
    return true;
}

void TRegistry::CloseKey()
{
    FCurrentKey.clear();
}

std::optional<RegValue> TRegistry::Lookup(const std::string& name) const
{
    const StoreFile file = LoadStore(FileName());
    if (const RegValue* value = FindValue(file.doc, FCurrentKey, name))
        return *value;
    return std::nullopt;
}

int TRegistry::ReadInteger(const std::string& name) const
{
    if (FCurrentKey.empty())
        throw ERegistryException(Format(kNoKeyOpen, {name}));
    const auto value = Lookup(name);
    if (!value)
        throw ERegistryException(Format(kValueMissing, {name}));
    if (value->type != REG_DWORD || value->data.size() != 4)
        throw ERegistryException(Format(kWrongType, {name}));
    const auto& d = value->data;
    return static_cast<int>(d[0] | d[1] << 8 | d[2] << 16 | uint32_t(d[3]) << 24);
}

std::string TRegistry::ReadString(const std::string& name) const
{
    const auto value = FCurrentKey.empty() ? std::nullopt : Lookup(name);
    if (!value || value->data.empty())
        return {};
    if (value->type != REG_SZ && value->type != REG_EXPAND_SZ)
        throw ERegistryException(Format(kWrongType, {name}));
    const std::string text(value->data.begin(), value->data.end());
    return text.substr(0, text.find('\0'));
}

void TRegistry::WriteInteger(const std::string& name, int value)
{
    const auto u = static_cast<uint32_t>(value);
    Write(name, {REG_DWORD, {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)}});
}

void TRegistry::WriteString(const std::string& name, const std::string& value)
{
    Write(name, {REG_SZ, std::vector<uint8_t>(value.begin(), value.end())});
}

void TRegistry::Write(const std::string& name, const RegValue& value)
{
    bool ok = !FCurrentKey.empty();
    if (ok) {
        StoreFile file = LoadStore(FileName());
        SetValue(file.doc, FCurrentKey, name, value);
        ok = SaveStore(FileName(), file);
    }
    if (!ok)
        throw ERegistryException(Format(Msg::RegSetDataFailed, {name}));
}
