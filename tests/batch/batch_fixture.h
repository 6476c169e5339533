#pragma once
// Running the real tintara-batch from a test, and source pictures of every kind the window
// opens, made in code (bitmaps) or taken from the JPEG test data.
#include "../toolkit/bmp_fixture.h"
#include "Bitmap.h"
#include "JpegImage.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace batch_test {

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs tintara-batch in `folder` with the arguments (each quoted for the shell) and the
// settings store in `folder`/config.
inline Outcome RunBatch(const std::filesystem::path& folder, const std::vector<std::string>& args)
{
    std::string command = "cd '" + folder.string() + "' && XDG_CONFIG_HOME='" + (folder / "config").string() + "' '" +
                          TINTARA_BATCH_EXE + "'";
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    command += " >batch.out 2>batch.err";
    const int wait = std::system(command.c_str());
    Outcome outcome;
    outcome.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    const std::vector<uint8_t> out = ReadBytes(folder / "batch.out"), err = ReadBytes(folder / "batch.err");
    outcome.out.assign(out.begin(), out.end());
    outcome.err.assign(err.begin(), err.end());
    std::filesystem::remove(folder / "batch.out");
    std::filesystem::remove(folder / "batch.err");
    return outcome;
}

// Random bytes that show a wrong byte order, row or luminance anywhere.
inline std::vector<uint8_t> Noise(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

// Uncompressed pixel data of `height` rows of `width` pixels at `bits`, random, each row padded
// to 4 bytes with zeros.
inline std::vector<uint8_t> Rows(int width, int height, int bits, uint32_t seed)
{
    const size_t used = (size_t(width) * bits + 7) / 8, rowSize = (size_t(width) * bits + 31) / 32 * 4;
    std::vector<uint8_t> data;
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row = Noise(used, seed + uint32_t(y));
        row.resize(rowSize, 0);
        data.insert(data.end(), row.begin(), row.end());
    }
    return data;
}

// Run-length data (8 or 4 bits) of rows made of runs of random lengths and indexes.
inline std::vector<uint8_t> RleRows(int width, int height, int bits, uint32_t seed)
{
    std::mt19937 random(seed);
    LE f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            const int run = std::min(width - x, 1 + int(random() % 5));
            const uint8_t index = bits == 8 ? uint8_t(random() % 200) : uint8_t(random());  // two 4-bit indexes
            f.u8(uint8_t(run)).u8(index);
            x += run;
        }
        f.u8(0).u8(0);  // end of row
    }
    f.u8(0).u8(1);  // end of picture
    return f.bytes;
}

inline std::vector<uint8_t> Masks(uint32_t red, uint32_t green, uint32_t blue)
{
    return LE().u32(red).u32(green).u32(blue).bytes;
}

// A colour JPEG of smooth gradients under noise, 4:2:0.
inline std::vector<uint8_t> NoisyJpeg(int width, int height)
{
    TBitmap picture(width, height, 24);
    const size_t rowBytes = size_t(3) * size_t(width);
    const std::vector<uint8_t> noise = Noise(rowBytes * size_t(height), 12);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < 3 * picture.Width(); ++x)
            picture.ScanLine(y)[x] = uint8_t((x / 3 + y * (x % 3 + 1)) / 2 + noise[size_t(y) * rowBytes + x] % 32);
    return EncodeJpeg(picture, 85);
}

struct Source {
    std::string name;  // a file name whose extension the window reads it by
    std::vector<uint8_t> bytes;
};

// One picture of each kind the window opens: bitmaps in every form of header, depth and
// encoding, colour JPEGs of several sizes, a grey and a cut-short progressive JPEG.
inline std::vector<Source> Sources()
{
    const int w = 13, h = 7;  // odd width: every depth's rows need padding
    const std::string jpegs = std::string(TINTARA_JPEG_DATA) + "/";
    return {
        {"bottom-up-24.bmp", InfoBmp(w, h, 24, 0, {}, Rows(w, h, 24, 1))},
        {"top-down-24.bmp", InfoBmp(w, -h, 24, 0, {}, Rows(w, h, 24, 2))},
        {"core-24.bmp", CoreBmp(w, h, 24, {}, Rows(w, h, 24, 3))},
        {"core-8.bmp", CoreBmp(w, h, 8, Table(256, 3), Rows(w, h, 8, 4))},
        {"palette-1.bmp", InfoBmp(w, h, 1, 0, Table(2), Rows(w, h, 1, 5))},
        {"palette-4.bmp", InfoBmp(w, h, 4, 0, Table(16), Rows(w, h, 4, 6))},
        {"palette-8.bmp", InfoBmp(w, h, 8, 0, Table(200), Rows(w, h, 8, 7), 200)},
        {"bitfields-16.bmp", InfoBmp(w, h, 16, 3, {}, Rows(w, h, 16, 8), 0, Masks(0xF800, 0x07E0, 0x001F))},
        {"bitfields-32.bmp", InfoBmp(w, h, 32, 3, {}, Rows(w, h, 32, 9), 0, Masks(0xFF0000, 0xFF00, 0xFF))},
        {"rle-4.bmp", InfoBmp(w, h, 4, 2, Table(16), RleRows(w, h, 4, 10))},
        {"rle-8.bmp", InfoBmp(w, h, 8, 1, Table(200), RleRows(w, h, 8, 11), 200)},
        {"colour.jpg", ReadBytes(jpegs + "baseline420.jpg")},
        {"grey.jpeg", ReadBytes(jpegs + "grey.jpg")},
        {"progressive-cut.JPG", ReadBytes(jpegs + "progressive-cut.jpg")},
        {"truncated.jpg", ReadBytes(jpegs + "truncated.jpg")},
        {"tall.jpg", NoisyJpeg(301, 211)},  // taller than the rows a streamed conversion keeps in flight
        {"split.jpg", NoisyJpeg(640, 482)},  // big enough to be decoded in bands
    };
}

}  // namespace batch_test
