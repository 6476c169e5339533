// Peak memory of tintara-batch converting one picture, the whole process, for each kind of
// input: the peak resident size (ru_maxrss from wait4) against the picture as decoded (the
// bitmap the window holds for it), `ratio` = peak / decoded; goal at most 1.3. The floor, the
// peak of the same command on a 1 x 1 bitmap, is measured in the same run and shown beside.
//
//   tall        a 37 x 8,323,095 24-bit bitmap (932 MB): its rows cost as much as its pixels
//   photo       6000 x 4000, 24 bits
//   palette     6000 x 4000, 8 bits with a palette
//   rle8        6000 x 4000, run-length encoded 8 bits, held at 24 bits
//   jpeg        6000 x 4000 colour JPEG (streamed into the bitmap file)
//   grey jpeg   6000 x 4000 grey JPEG, decoded to 8 bits
//   jpeg->jpeg  the colour JPEG written as a JPEG file
//
// Usage: batch_memory_bench [tintara-batch]  (default: the one built beside it), so that an
// older build can be measured with the same inputs.
#include "BenchFiles.h"
#include "BmpWriter.h"
#include "LittleEndian.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The peak resident size of a command (no shell, output thrown away), in bytes; 0 when it fails.
// The child is forked, not spawned with a shared address space: the kernel counts the peak of
// the address space a program replaces at exec in the program's own peak, and a fork's copy of
// this small process adds nothing the command does not exceed.
double PeakBytes(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0)
        return 0;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1024.0 * double(usage.ru_maxrss) : 0;
}

// A pixel value of a photo-like picture: gradients with grain.
uint8_t Sample(int x, int y, int channel, std::mt19937& random)
{
    return uint8_t((x * (channel + 1) + y * (3 - channel)) / 16 + int(random() % 24));
}

// A bitmap file written a row at a time, so that the bench never holds the picture: `row`
// fills picture row y (0 at the top) of the bitmap's shape.
void WriteBitmap(const fs::path& path, const TBitmap& shape, const std::function<void(int y, uint8_t* row)>& row)
{
    const BmpFilePlan plan(shape);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(plan.Headers().data()), std::streamsize(plan.Headers().size()));
    std::vector<uint8_t> bytes(plan.RowSize());
    for (int i = 0; i < shape.Height(); ++i) {
        row(plan.RowStoredAt(i), bytes.data());
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
}

void WriteColourBitmap(const fs::path& path, int width, int height)
{
    std::mt19937 random(1);
    WriteBitmap(path, TBitmap(width, height, 24), [&](int y, uint8_t* row) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = Sample(x, y, c, random);
    });
}

std::vector<TRGBQuad> GreyRamp()
{
    std::vector<TRGBQuad> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
    return palette;
}

void WritePaletteBitmap(const fs::path& path, int width, int height)
{
    TBitmap shape(width, height, 8);
    shape.SetPalette(GreyRamp());
    std::mt19937 random(2);
    WriteBitmap(path, shape, [&](int y, uint8_t* row) {
        for (int x = 0; x < width; ++x)
            row[x] = Sample(x, y, 0, random);
    });
}

// Run-length encoded 8 bits: runs of 1 to 16 pixels of one index, each row ended, then the end
// mark.
void WriteRle8Bitmap(const fs::path& path, int width, int height)
{
    std::vector<uint8_t> data;
    std::mt19937 random(3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            const int run = std::min(width - x, 1 + int(random() % 16));
            data.push_back(uint8_t(run));
            data.push_back(Sample(x, height - 1 - y, 1, random));
            x += run;
        }
        data.insert(data.end(), {0, 0});
    }
    data.insert(data.end(), {0, 1});
    const uint32_t offset = 14 + 40 + 256 * 4;
    std::vector<uint8_t> file = {'B', 'M'};
    file.reserve(offset);
    PutU32(file, uint32_t(offset + data.size()));
    PutU32(file, 0);
    PutU32(file, offset);
    for (uint32_t field : {40u, uint32_t(width), uint32_t(height)})
        PutU32(file, field);
    PutU16(file, 1);
    PutU16(file, 8);
    for (uint32_t field : {1u, uint32_t(data.size()), 2835u, 2835u, 256u, 0u})
        PutU32(file, field);
    for (const TRGBQuad& entry : GreyRamp())
        file.insert(file.end(), {entry.Blue, entry.Green, entry.Red, 0});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

void WriteJpeg(const fs::path& path, int width, int height, int components)
{
    std::mt19937 random(4);
    bench::WriteJpeg(path.string(), width, height, components, [&](int y, uint8_t* row) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                row[components * x + c] = Sample(x, y, c, random);
    });
}

struct Input {
    const char* name;
    std::function<void(const fs::path&)> write;
    const char* extension;
    double decoded;  // bytes of the picture as held: rows padded to 4 bytes
    std::vector<std::string> options = {};
};

double Held(int width, int height, int bits) { return double(TBitmap::RowSizeFor(width, bits)) * height; }

}  // namespace

int main(int argc, char** argv)
{
    const std::string batch = argc > 1 ? argv[1] : TINTARA_BATCH_EXE;
    const fs::path folder = fs::temp_directory_path() / ("tintara-batch-memory-" + std::to_string(getpid()));
    fs::create_directories(folder);
    bench::PrintProcessor();
    std::printf("tintara-batch: %s\n", batch.c_str());

    const int w = 6000, h = 4000, tallWidth = 37, tallHeight = 8323095;
    const Input inputs[] = {
        {"tall", [&](const fs::path& p) { WriteColourBitmap(p, tallWidth, tallHeight); }, ".bmp",
         Held(tallWidth, tallHeight, 24)},
        {"photo", [&](const fs::path& p) { WriteColourBitmap(p, w, h); }, ".bmp", Held(w, h, 24)},
        {"palette", [&](const fs::path& p) { WritePaletteBitmap(p, w, h); }, ".bmp", Held(w, h, 8)},
        {"rle8", [&](const fs::path& p) { WriteRle8Bitmap(p, w, h); }, ".bmp", Held(w, h, 24)},
        {"jpeg", [&](const fs::path& p) { WriteJpeg(p, w, h, 3); }, ".jpg", Held(w, h, 24)},
        {"grey jpeg", [&](const fs::path& p) { WriteJpeg(p, w, h, 1); }, ".jpg", Held(w, h, 8)},
        {"jpeg->jpeg", [&](const fs::path& p) { WriteJpeg(p, w, h, 3); }, ".jpg", Held(w, h, 24), {"-f", "jpeg"}},
    };
    const fs::path tiny = folder / "tiny.bmp";
    WriteColourBitmap(tiny, 1, 1);
    const double floor = PeakBytes({batch, "-q", "-t", "0,0", "-o", (folder / "tiny-out.bmp").string(), tiny.string()});
    std::printf("floor (1 x 1 bitmap): %.1f MB\n\n", floor / 1e6);
    std::printf("%-12s %10s %10s %10s %7s\n", "input", "file MB", "decoded MB", "peak MB", "ratio");
    for (const Input& input : inputs) {
        const fs::path source = folder / (std::string("in") + input.extension);
        input.write(source);
        std::vector<std::string> command = {batch, "-q", "-t", "-22,16"};
        command.insert(command.end(), input.options.begin(), input.options.end());
        command.insert(command.end(), {"-o", (folder / "out").string(), source.string()});
        const double peak = PeakBytes(command);
        std::printf("%-12s %10.1f %10.1f %10.1f %7.2f%s\n", input.name, double(fs::file_size(source)) / 1e6,
                    input.decoded / 1e6, peak / 1e6, peak / input.decoded, peak > 0 ? "" : "   (failed)");
        fs::remove(source);
        fs::remove(folder / "out");
    }
    std::printf("\ngoal: ratio <= 1.3\n");
    fs::remove_all(folder);
}
