/*
 * Keeps TRegistry's values in a text file that every call loads afresh. LoadStore reads and
 * classifies the file, the RegistryText functions find or change values in the parsed document,
 * and SaveStore writes the whole document back. Between calls only FCurrentKey is held, and
 * OpenKey sets it once the key's section exists.
 */
#include "Registry.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <span>

#include "Exception.h"
#include "FileWriters.h"
#include "Format.h"
#include "InputFile.h"
#include "LittleEndian.h"
#include "Messages.h"

namespace {

const char* RootName(HKEY) { return "HKEY_CURRENT_USER"; }

// The file as found: its document, or why there is none.
struct StoreFile {
    enum class State { Missing, Parsed, Broken, Unreadable };
    State state = State::Missing;
    // Starts as the header-only document, so a Missing, Broken or Unreadable store reads as empty,
    // and saving a Broken one starts from scratch.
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

StoreFile LoadStore(const std::string& path)
{
    StoreFile file;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        // A missing folder or file, or a file where a folder should be, is an empty store.
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        // Any other stat failure makes the store Unreadable, which stops OpenKey and every save.
        file.state = missing ? StoreFile::State::Missing : StoreFile::State::Unreadable;
        return file;
    }
    std::string text;
    // Any toolkit Exception raised while reading the file also makes the store Unreadable rather
    // than Broken.
    try {
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        text.assign(bytes.begin(), bytes.end());
    } catch (const Exception&) {
        file.state = StoreFile::State::Unreadable;
        return file;
    }
    // An empty file parses as the fresh document, so only text without the REGEDIT4 header, or
    // with a malformed key or value line, is Broken.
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
    // Starting at 1 skips the empty prefix of an absolute path; e.g. /h/u/.config/Korvel creates
    // /h, /h/u and /h/u/.config, then the whole path.
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos < folder.size() && folder[pos] != '/')
            continue;
        const std::string part = folder.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // mkdir also gives EEXIST when a file of that name exists, hence the final check that a folder
    // stands there.
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Replaces the file so that it always holds either the old or the new text.
bool ReplaceFile(const std::string& path, const std::string& text)
{
    try {
        WriteFileWhole(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool SaveStore(const std::string& path, const StoreFile& file)
{
    if (file.state == StoreFile::State::Unreadable)
        return false;  // its content is unknown, so it must not be overwritten
    if (!MakeFolders(path.substr(0, path.rfind('/'))))
        return false;
    // The copy comes first, and its failure stops the save, so the unparsed text is never lost.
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
    // Closing first means every false return leaves no key open.
    CloseKey();
    const std::string path =
        std::string(RootName(RootKey)) + "\\" + (key.starts_with('\\') ? key.substr(1) : key);
    StoreFile file = LoadStore(FileName());
    // A Broken store holds the fresh document, so its keys count as missing.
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
    // The file is reloaded on every lookup; keys and names match without regard to ASCII case, and
    // the last duplicate wins.
    const StoreFile file = LoadStore(FileName());
    if (const RegValue* value = FindValue(file.doc, FCurrentKey, name))
        return *value;
    return std::nullopt;
}

int TRegistry::ReadInteger(const std::string& name) const
{
    if (FCurrentKey.empty())
        throw ERegistryException(Format(Msg::RegNoKeyOpen, {name}));
    const auto value = Lookup(name);
    if (!value)
        throw ERegistryException(Format(Msg::RegValueMissing, {name}));
    if (value->type != REG_DWORD || value->data.size() > 4)
        throw ERegistryException(Format(Msg::RegWrongType, {name}));
    // Shorter data is the low bytes of the integer; the missing high bytes are zero.
    std::array<uint8_t, 4> bytes{};
    std::copy(value->data.begin(), value->data.end(), bytes.begin());
    // The unsigned value is reinterpreted as int, so data 2a reads as 42 and ff ff ff ff reads as
    // -1.
    return static_cast<int>(ReadU32(bytes, 0));
}

std::string TRegistry::ReadString(const std::string& name) const
{
    const auto value = FCurrentKey.empty() ? std::nullopt : Lookup(name);
    // Empty data returns before the type check, so an empty value of any type reads as empty text.
    if (!value || value->data.empty())
        return {};
    if (value->type != REG_SZ && value->type != REG_EXPAND_SZ)
        throw ERegistryException(Format(Msg::RegWrongType, {name}));
    const std::string text(value->data.begin(), value->data.end());
    return text.substr(0, text.find('\0'));
}

void TRegistry::WriteInteger(const std::string& name, int value)
{
    const std::array<uint8_t, 4> bytes = U32Bytes(static_cast<uint32_t>(value));
    Write(name, {REG_DWORD, {bytes.begin(), bytes.end()}});
}

void TRegistry::WriteString(const std::string& name, const std::string& value)
{
    Write(name, {REG_SZ, std::vector<uint8_t>(value.begin(), value.end())});
}

void TRegistry::Write(const std::string& name, const RegValue& value)
{
    // An Unreadable store fails the save; a Broken one is replaced by a document holding only this
    // key and value.
    bool ok = !FCurrentKey.empty();
    if (ok) {
        StoreFile file = LoadStore(FileName());
        SetValue(file.doc, FCurrentKey, name, value);
        ok = SaveStore(FileName(), file);
    }
    if (!ok)
        throw ERegistryException(Format(Msg::RegSetDataFailed, {name}));
}
