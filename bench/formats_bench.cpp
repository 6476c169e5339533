// tintara-batch on the formats beyond the window's, the whole process from start to exit,
// against GraphicsMagick, vips and ImageMagick doing the nearest job at their defaults
// (greyscale by luma, then a tint), each pair run back to back so that the median ratio shrugs
// off a busy machine:
//
//   png      a 24-megapixel RGB PNG to a PNG; goal: the fastest tool at least 3 x slower.
//   tiff     a 24-megapixel 16-bit TIFF (uncompressed, and deflate) to a bitmap; goals: the
//            fastest tool at least 3 x slower, and at most 1.2 x the time of decoding the
//            file alone with libtiff in a process of its own (`formats_bench --decode FILE`).
//   jobs     50 pictures of 2 megapixels (JPEG, PNG, TIFF, WebP) with -j 2 against -j 1;
//            goal at least 1.8 on 2 cores.
//   memory   the peak resident size of each single-picture run over the picture's decoded
//            8-bit RGB size; goal at most 1.2. The process's own size without a picture (a
//            1-pixel run) is printed beside it.
//
// Each of our outputs is decoded by ImageMagick and checked equal to the monotone of the input.
// Usage: formats_bench [runs] [png|tiff|jobs|memory ...]  (default 7 runs, every section)
#include "ColourRule.h"
#include "JpegImage.h"
#include "Monotone.h"
#include "PictureFiles.h"
#include "SampleRows.h"
#include "BenchFiles.h"
#include "WholeProcess.h"

#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

namespace fs = std::filesystem;
using namespace bench;

const TintTable kTable = BuildTintTable(-22, 16);

// The picture as a PPM file of 8 or 16 bits a sample; 16-bit samples carry low bits of their own.
void WritePpm(const fs::path& path, const TBitmap& picture, bool wide)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << picture.Width() << " " << picture.Height() << "\n" << (wide ? 65535 : 255) << "\n";
    std::vector<char> row;
    for (int y = 0; y < picture.Height(); ++y) {
        row.clear();
        const uint8_t* bgr = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x)
            for (int c = 2; c >= 0; --c) {
                const uint8_t v = bgr[3 * x + c];
                row.push_back(char(v));
                if (wide)
                    row.push_back(char((x * 37 + y * 11 + c) & 255));
            }
        out.write(row.data(), std::streamsize(row.size()));
    }
}

// Writes a picture file in the format with the library's own writer, its rows as they are.
void WriteWithImageio(const fs::path& path, ImageFormat format, const TBitmap& picture, std::optional<int> quality)
{
    SinkSettings settings{path.string()};
    settings.shape = {picture.Width(), picture.Height(), false, std::nullopt};
    settings.mapping = UnchangedRows();
    settings.quality = quality;
    CreatePicture(format, settings)->Write([&](const RowTaker& take) { HandBitmapRows(take, picture); });
}

// The input's rows as read here, toned: what every output must hold.
std::vector<uint8_t> Monotone(const fs::path& input)
{
    std::unique_ptr<RowSource> source = OpenPicture(input.string());
    const int width = source->Shape().width;
    std::vector<uint8_t> rgb;
    std::vector<uint8_t> toned(size_t(width) * 3);
    source->Read([&](const RowBand& band) {
        for (int i = 0; i < band.to - band.from; ++i) {
            MonotoneRow(band.colour[i], toned.data(), width, kTable);
            for (int x = 0; x < width; ++x)
                rgb.insert(rgb.end(), {toned[3 * x + 2], toned[3 * x + 1], toned[3 * x]});
        }
        return true;
    }, {});
    return rgb;
}

bool HoldsTheMonotone(const fs::path& output, const fs::path& input)
{
    const fs::path raw = output.string() + ".rgb";
    if (std::system(("convert '" + output.string() + "' -depth 8 rgb:'" + raw.string() + "'").c_str()) != 0)
        return false;
    std::ifstream in(raw, std::ios::binary);
    const std::vector<uint8_t> decoded{std::istreambuf_iterator<char>(in), {}};
    fs::remove(raw);
    return decoded == Monotone(input);
}

// Reads every strip of a TIFF with libtiff and nothing else: the floor of a TIFF's conversion.
int DecodeTiffAlone(const char* path)
{
    TIFF* tif = TIFFOpen(path, "rm");
    if (!tif)
        return 1;
    std::vector<uint8_t> strip(size_t(TIFFStripSize(tif)));
    for (uint32_t s = 0; s < TIFFNumberOfStrips(tif); ++s)
        if (TIFFReadEncodedStrip(tif, s, strip.data(), tmsize_t(strip.size())) < 0)
            return 1;
    TIFFClose(tif);
    return 0;
}

struct Tool {
    const char* name;
    std::vector<std::string> command;
};

// The tools doing the nearest job from `input` to `output` (whose extension names the format).
std::vector<Tool> Tools(const std::string& input, const std::string& output, const std::string& matrix)
{
    const std::string bmp = output.ends_with(".bmp") ? "BMP3:" : "";
    return {
        {"GraphicsMagick", {"gm", "convert", input, "-colorspace", "GRAY", "-fill", "#D6BC99", "-colorize", "40", "-type",
                            "TrueColor", bmp + output}},
        {"vips", {"vips", "recomb", input, output, matrix}},
        {"ImageMagick", {"convert", input, "-colorspace", "Gray", "-fill", "rgb(214,188,153)", "-tint", "100", "-type",
                         "TrueColor", bmp + output}},
    };
}

// Ours against each tool, pair by pair; prints each ratio and the speed-up over the fastest.
void AgainstTools(const char* what, const std::string& batch, const std::string& input, const fs::path& folder,
                  const std::string& extension, int runs)
{
    const std::string ours = (folder / ("ours" + extension)).string(), theirs = (folder / ("tool" + extension)).string();
    double speedup = 0;
    for (const Tool& tool : Tools(input, theirs, (folder / "suntan.mat").string())) {
        Times them, us;
        for (int i = 0; i < runs; ++i) {
            fs::remove(theirs);
            if (!Run(tool.command, them)) {
                std::printf("%s: %s not run (is it installed?)\n", what, tool.name);
                them = {};
                break;
            }
            fs::remove(ours);
            Run({batch, "-q", "-t", "-22,16", "-o", ours, input}, us);
        }
        if (them.wall.empty())
            continue;
        Print((std::string(what) + ": tintara-batch vs " + tool.name).c_str(), us, them, "");
        const double ratio = MedianRatio(them.wall, us.wall);
        speedup = speedup == 0 ? ratio : std::min(speedup, ratio);
    }
    std::printf("%s: speedup over the fastest tool: %.2f (goal >= 3); our output %s the monotone\n\n", what, speedup,
                HoldsTheMonotone(ours, input) ? "holds" : "does NOT hold");
}

// The peak resident size of a run in megabytes, measured by GNU time around it: a child that
// this process spawned directly would report this process's own size, which it shared until
// its exec.
double PeakMegabytes(const std::vector<std::string>& command, const fs::path& folder)
{
    const fs::path report = folder / "peak.txt";
    std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", report.string()};
    timed.insert(timed.end(), command.begin(), command.end());
    Times ignored;
    Run(timed, ignored);
    double kilobytes = 0;
    std::ifstream(report) >> kilobytes;
    return kilobytes / 1024;
}

void Memory(const std::string& batch, const fs::path& folder, const std::vector<std::pair<std::string, int64_t>>& inputs)
{
    const fs::path tiny = folder / "tiny.png";
    WriteWithImageio(tiny, ImageFormat::Png, TBitmap(1, 1, 24), std::nullopt);
    const double base = PeakMegabytes({batch, "-q", "-t", "-22,16", "-o", (folder / "tiny.bmp").string(), tiny.string()}, folder);
    std::printf("memory: the process alone (a 1-pixel picture): %.1f MB\n", base);
    for (const auto& [input, pixels] : inputs)
        for (const char* extension : {".bmp", ".png", ".jpg", ".tif", ".webp"}) {
            const fs::path output = folder / (std::string("memory") + extension);
            fs::remove(output);
            const double peak = PeakMegabytes({batch, "-q", "-j", "1", "-t", "-22,16", "-o", output.string(), input}, folder);
            const double decoded = double(pixels) * 3 / (1 << 20);
            std::printf("memory: %-22s to %-5s peak %7.1f MB  decoded RGB %6.1f MB  ratio %5.2f  less the process alone %5.2f (goal <= 1.2)\n",
                        fs::path(input).filename().c_str(), extension, peak, decoded, peak / decoded, (peak - base) / decoded);
        }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--decode") == 0)
        return DecodeTiffAlone(argv[2]);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes, into a file too
    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    const std::vector<std::string> sections = argc > 2 ? std::vector<std::string>(argv + 2, argv + argc)
                                                       : std::vector<std::string>{"png", "tiff", "jobs", "memory"};
    auto wanted = [&](const char* section) { return std::find(sections.begin(), sections.end(), section) != sections.end(); };
    const std::string batch = TINTARA_BATCH_EXE, self = argv[0];
    const fs::path folder = fs::temp_directory_path() / ("tintara-formats-bench-" + std::to_string(getpid()));
    fs::create_directories(folder / "many");
    PrintProcessor();
    std::printf("runs: %d, folder: %s\n\n", runs, folder.c_str());
    std::ofstream(folder / "suntan.mat") << "3 3\n0.333 0.655 0.127\n0.293 0.574 0.111\n0.239 0.468 0.091\n";

    // The big inputs, written by vips at its defaults from PPM files.
    const std::string png = (folder / "big.png").string(), tiff = (folder / "big16.tif").string(),
                      tiffDeflate = (folder / "big16-deflate.tif").string();
    {
        const TBitmap big = PhotoBitmap(6000, 4000);
        WritePpm(folder / "big.ppm", big, false);
        WritePpm(folder / "big16.ppm", big, true);
    }
    std::system(("vips copy " + (folder / "big.ppm").string() + " " + png).c_str());
    std::system(("vips copy " + (folder / "big16.ppm").string() + " " + tiff).c_str());
    std::system(("vips copy " + (folder / "big16.ppm").string() + " '" + tiffDeflate + "[compression=deflate,predictor=horizontal]'").c_str());
    fs::remove(folder / "big.ppm");
    fs::remove(folder / "big16.ppm");

    if (wanted("png"))
        AgainstTools("png", batch, png, folder, ".png", runs);
    for (const std::string& input : {tiff, tiffDeflate}) {
        if (!wanted("tiff"))
            break;
        const std::string name = "tiff " + fs::path(input).filename().string();
        AgainstTools(name.c_str(), batch, input, folder, ".bmp", runs);
        Times ours, alone;
        for (int i = 0; i < runs; ++i) {
            Run({self, "--decode", input}, alone);
            fs::remove(folder / "ours.bmp");
            Run({batch, "-q", "-t", "-22,16", "-o", (folder / "ours.bmp").string(), input}, ours);
        }
        Print((name + ": tintara-batch vs decoding alone").c_str(), ours, alone, "goal <= 1.2");
        std::printf("\n");
    }

    // 50 pictures of 2 megapixels, a quarter of each format.
    {
        const TBitmap small = PhotoBitmap(1632, 1224);
        const std::vector<uint8_t> jpeg = EncodeJpeg(small, 90);
        for (int i = 0; i < 50; ++i) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12's false overlap in std::string (GCC PR 105329)
            const fs::path stem = folder / "many" / ("p" + std::to_string(i));
#pragma GCC diagnostic pop
            switch (i % 4) {
            case 0: Write(stem.string() + ".jpg", jpeg); break;
            case 1: WriteWithImageio(stem.string() + ".png", ImageFormat::Png, small, std::nullopt); break;
            case 2: WriteWithImageio(stem.string() + ".tif", ImageFormat::Tiff, small, std::nullopt); break;
            default: WriteWithImageio(stem.string() + ".webp", ImageFormat::Webp, small, 90); break;
            }
        }
    }
    if (wanted("jobs")) {
        Times one, two;
        for (int i = 0; i < runs; ++i) {
            fs::remove_all(folder / "out");
            Run({batch, "-q", "-j", "1", "-t", "-22,16", "-d", (folder / "out").string(), (folder / "many").string()}, one);
            fs::remove_all(folder / "out");
            Run({batch, "-q", "-j", "2", "-t", "-22,16", "-d", (folder / "out").string(), (folder / "many").string()}, two);
        }
        Print("jobs: 50 x 2 MP mixed, -j 2 vs -j 1", two, one, "");
        std::printf("jobs: speedup of -j 2 over -j 1: %.2f (goal >= 1.8)\n\n", MedianRatio(one.wall, two.wall));
    }

    if (wanted("memory"))
        Memory(batch, folder, {{png, 24'000'000}, {tiff, 24'000'000}, {(folder / "many" / "p3.webp").string(), 1632 * 1224},
                               {(folder / "many" / "p0.jpg").string(), 1632 * 1224}});
    fs::remove_all(folder);
}
