// The settings kept for the user between runs: the window's place and size, the tint and the
// folder of the last picture, read at the end of creation and written at close.
#include "Registry.h"
#include "StoredTint.h"
#include "SysUtils.h"
#include "UnitMain.h"

namespace {

// Reads an integer value; when it cannot be read, takes the fallback and writes it back.
// A failing write-back is not caught: it ends the settings block.
int ReadIntegerOrRepair(TRegistry& registry, const std::string& name, int fallback)
{
    try {
        return registry.ReadInteger(name);
    } catch (...) {
    }
    registry.WriteInteger(name, fallback);
    return fallback;
}
}  // namespace

void TFormMain::ReadSettings()
{
    TRegistry registry;
    registry.RootKey = HKEY_CURRENT_USER;
    registry.OpenKey(kSettingsKey, true);
    SetTop(ReadIntegerOrRepair(registry, "Top", Top()));
    SetLeft(ReadIntegerOrRepair(registry, "Left", Left()));
    SetHeight(ReadIntegerOrRepair(registry, "Height", Height()));
    SetWidth(ReadIntegerOrRepair(registry, "Width", Width()));
    FCb = ReadIntegerOrRepair(registry, kStoredCbName, 0) - kStoredTintOffset;
    FCr = ReadIntegerOrRepair(registry, kStoredCrName, 0) - kStoredTintOffset;
    std::string folder;
    try {
        folder = registry.ReadString("Dir");
    } catch (...) {
        folder.clear();
        registry.WriteString("Dir", folder);
    }
    OpenPictureDialog->InitialDir = folder;
    registry.CloseKey();
}

void TFormMain::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/)
{
    // A store that refuses the values keeps the window open once, with the error shown; the
    // next close lets the user leave without trying again.
    if (FSettingsUnsaved) return;
    FSettingsUnsaved = true;
    TRegistry registry;
    registry.RootKey = HKEY_CURRENT_USER;
    registry.OpenKey(kSettingsKey, true);
    registry.WriteInteger("Top", Top());
    registry.WriteInteger("Left", Left());
    registry.WriteInteger("Height", Height());
    registry.WriteInteger("Width", Width());
    registry.WriteInteger(kStoredCbName, FCb + kStoredTintOffset);
    registry.WriteInteger(kStoredCrName, FCr + kStoredTintOffset);
    registry.WriteString("Dir", ExtractFilePath(OpenPictureDialog->FileName));
    registry.CloseKey();
    FSettingsUnsaved = false;
}
