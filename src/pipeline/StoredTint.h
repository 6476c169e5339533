#pragma once
// Where the window keeps the user's settings, and the tint it keeps there.
#include "Tints.h"

#include <optional>

// The settings key below the current user's root, and the names of the tint's two values.
inline constexpr const char* kSettingsKey = "Software\\Korvel\\Tintara";
inline constexpr const char* kStoredCbName = "Cb";
inline constexpr const char* kStoredCrName = "Cr";
// A tint's values are stored plus this, 0..255 for the nominal -128..127.
inline constexpr int kStoredTintOffset = -kChromaMin;

// The tint the window starts with from the stored values, as its scroll bars leave it; nothing
// when the store has no readable Cb and Cr. Reads only: nothing is created or repaired.
std::optional<Tint> ReadStoredTint();
