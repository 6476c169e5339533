#pragma once
// The registry accessor: typed values (32-bit integers and texts) under keys of the current user.
//
// The keys live in one REGEDIT4 text file, $XDG_CONFIG_HOME/Korvel/Tintara.reg (~/.config when
// XDG_CONFIG_HOME is unset, empty or relative). The accessor keeps nothing in memory but the
// open key's path: every read loads the file and every write loads it, sets the one value and
// replaces the file whole (WriteFileWhole), so two accessors (or two programs) interleave value by value
// and the last write of a value wins. Lines the store does not change are kept byte for byte.
//
// A file that cannot be parsed holds no readable value; the first write that replaces it first
// keeps a copy beside it as Tintara.reg.broken.
#include <optional>
#include <string>

#include "RegistryText.h"

// The registry's roots. Only the current user's part is kept.
enum HKEY { HKEY_CURRENT_USER };

class TRegistry {
public:
    TRegistry() = default;
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey = HKEY_CURRENT_USER;

    // Opens the key below the root (a leading '\' is allowed), creating it when missing and
    // canCreate is set. Returns false, with no key open, when the key is missing and may not be
    // created, or when the store cannot be read or written.
    bool OpenKey(const std::string& key, bool canCreate);
    void CloseKey();

    // The value's 32-bit integer. Raises ERegistryException when no key is open, the value is
    // missing, or it is not a REG_DWORD of at most 4 bytes; shorter data reads as the low bytes.
    int ReadInteger(const std::string& name) const;

    // The value's text: REG_SZ or REG_EXPAND_SZ data up to its first zero byte, unexpanded. The
    // empty text when no key is open, the value is missing or its data is empty. Raises
    // ERegistryException for data of any other type.
    std::string ReadString(const std::string& name) const;

    // Store a REG_DWORD of 4 bytes, or a REG_SZ of the text's bytes (no terminating zero). Raise
    // ERegistryException ("'%s' の設定に失敗しました") when no key is open or the file cannot be
    // written.
    void WriteInteger(const std::string& name, int value);
    void WriteString(const std::string& name, const std::string& value);

    // The store's file.
    static std::string FileName();

private:
    std::optional<RegValue> Lookup(const std::string& name) const;
    void Write(const std::string& name, const RegValue& value);

    std::string FCurrentKey;  // full path of the open key, empty when none is open
};
