#pragma once
// The tints the window offers: the plane its scroll bars span and its three samples.
#include <algorithm>
#include <array>

struct Tint {
    int Cb = 0;
    int Cr = 0;
    bool operator==(const Tint&) const = default;
};

// The scroll bars' ranges. The Cr bar runs from top to bottom over -128..127 and holds -Cr, so
// Cr spans -127..128.
inline constexpr int kCbMin = -128;
inline constexpr int kCbMax = 127;
inline constexpr int kCrMin = -127;
inline constexpr int kCrMax = 128;

constexpr bool InTintPlane(Tint tint)
{
    return tint.Cb >= kCbMin && tint.Cb <= kCbMax && tint.Cr >= kCrMin && tint.Cr <= kCrMax;
}

// The tint the scroll bars leave of one written into them.
constexpr Tint ClampToTintPlane(Tint tint)
{
    return {std::clamp(tint.Cb, kCbMin, kCbMax), std::clamp(tint.Cr, kCrMin, kCrMax)};
}

struct SampleTint {
    Tint tint;
    const char* name;         // as the sample list shows it
    const char* englishName;  // as a command line types it
};

inline constexpr std::array<SampleTint, 3> kSampleTints{{
    {{-22, 16}, "日焼け色", "suntan"},
    {{0, 0}, "白黒", "bw"},
    {{5, 16}, "セピア色", "sepia"},
}};
