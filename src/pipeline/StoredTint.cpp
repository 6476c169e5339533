/*
 * Reads the tint from the user's settings key, removes the storage offset and clamps it to the
 * tint plane; a missing key or an unreadable value gives nothing.
 */
#include "StoredTint.h"

#include "Exception.h"
#include "Registry.h"

std::optional<Tint> ReadStoredTint()
{
    TRegistry registry;
    registry.RootKey = HKEY_CURRENT_USER;
    if (!registry.OpenKey(kSettingsKey, false))
        return std::nullopt;
    try {
        const int cb = registry.ReadInteger(kStoredCbName) - kStoredTintOffset;
        const int cr = registry.ReadInteger(kStoredCrName) - kStoredTintOffset;
        return ClampToTintPlane({cb, cr});
    } catch (const ERegistryException&) {
        return std::nullopt;
    }
}
