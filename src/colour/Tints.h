#pragma once
// The tints the window offers: the plane its scroll bars span and its three samples.
#include <algorithm>
#include <array>
#include <string>

struct Tint {
    int Cb = 0;
    int Cr = 0;
    bool operator==(const Tint&) const = default;
};

// "CB,CR", as the command line takes a tint.
inline std::string TintText(Tint tint) { return std::to_string(tint.Cb) + "," + std::to_string(tint.Cr); }

// One chroma axis of the colour plane and of a scroll bar: -128..127, 256 steps.
inline constexpr int kChromaMin = -128;
inline constexpr int kChromaMax = 127;
inline constexpr int kChromaSteps = kChromaMax - kChromaMin + 1;

// The scroll bars' ranges. The Cr bar runs from top to bottom over the axis and holds -Cr, so
// Cr spans -127..128.
inline constexpr int kCbMin = kChromaMin;
inline constexpr int kCbMax = kChromaMax;
inline constexpr int kCrMin = -kChromaMax;
inline constexpr int kCrMax = -kChromaMin;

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
