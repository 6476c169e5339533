#pragma once
// Pictures made and decoded by ImageMagick (and the format tools) for the reader and writer
// tests: a library other than the one under test tells what a file holds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace magick {

// Runs a shell command made of the test's own paths; true when it succeeded.
inline bool Run(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

inline std::vector<uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A picture of 16-bit red, green, blue, alpha samples, as ImageMagick holds it.
struct Pixels16 {
    int width = 0, height = 0;
    std::vector<uint16_t> rgba;  // 4 samples a pixel, top row first
};

// A noisy picture with smooth parts, every alpha from clear to opaque, as a 16-bit PAM file.
inline void WriteTestPam(const std::filesystem::path& path, int width, int height)
{
    std::mt19937 random(7);
    std::ofstream out(path, std::ios::binary);
    out << "P7\nWIDTH " << width << "\nHEIGHT " << height << "\nDEPTH 4\nMAXVAL 65535\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint16_t samples[4] = {uint16_t(x * 65535 / width), uint16_t(random()), uint16_t(y * 65535 / height),
                                         uint16_t((x + y) % 5 == 0 ? 0 : random())};
            for (uint16_t s : samples)
                out.put(char(s >> 8)).put(char(s & 255));
        }
}

// The file's first frame as ImageMagick decodes it, 16 bits a sample, alpha opaque where the
// file has none.
inline Pixels16 Decode16(const std::filesystem::path& file)
{
    const std::filesystem::path raw = file.string() + ".rgba";
    Pixels16 p;
    FILE* size = popen(("identify -format '%w %h' '" + file.string() + "[0]'").c_str(), "r");
    if (!size || std::fscanf(size, "%d %d", &p.width, &p.height) != 2)
        p.width = p.height = 0;
    if (size)
        pclose(size);
    if (!Run("convert '" + file.string() + "[0]' -depth 16 -endian LSB rgba:'" + raw.string() + "'"))
        return {};
    const std::vector<uint8_t> bytes = ReadAll(raw);
    p.rgba.resize(bytes.size() / 2);
    for (size_t i = 0; i < p.rgba.size(); ++i)
        p.rgba[i] = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    std::filesystem::remove(raw);
    if (p.rgba.size() != size_t(p.width) * size_t(p.height) * 4)
        return {};
    return p;
}

}  // namespace magick
