#pragma once
// Whole-process benchmarks: commands run from start to exit with their wall time, processor time
// and peak memory, a photo-like picture to feed them, and the lines that print the figures.
#include "Bitmap.h"
#include "Timing.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct Times {
    std::vector<double> wall, cpu;
    std::vector<double> peakMegabytes;  // the largest resident size the process reached
};

// Runs a command (no shell) with its output thrown away; adds its wall and processor time.
inline bool Run(const std::vector<std::string>& command, Times& times)
{
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const double start = WallSeconds();
    pid_t pid;
    const bool spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned)
        return false;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    times.wall.push_back(WallSeconds() - start);
    times.cpu.push_back(double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6);
    times.peakMegabytes.push_back(double(usage.ru_maxrss) / 1024);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A photo-like picture: smooth gradients, edges and grain, so that it compresses like a photo.
inline TBitmap PhotoBitmap(int width, int height)
{
    TBitmap picture(width, height, 24);
    std::mt19937 random(1);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const int disc = ((x - width / 2) * (x - width / 2) + (y - height / 3) * (y - height / 3)) < height * height / 9 ? 70 : 0;
            const int grain = int(random() % 24);
            row[3 * x] = uint8_t((x * 255 / width + disc + grain) % 256);
            row[3 * x + 1] = uint8_t((y * 255 / height + grain) % 256);
            row[3 * x + 2] = uint8_t(((x + y) * 200 / (width + height) + 2 * disc + grain) % 256);
        }
    }
    return picture;
}

inline void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void Print(const char* what, const Times& measured, const Times& reference, const char* goal)
{
    std::printf("%-44s %7.3f s  ref %7.3f s  ratio %5.2f   cpu %6.3f s  ref %6.3f s  cpu ratio %5.2f   %s\n", what,
                Median(measured.wall), Median(reference.wall),
                MedianRatio(measured.wall, reference.wall), Median(measured.cpu),
                Median(reference.cpu), MedianRatio(measured.cpu, reference.cpu), goal);
}

}  // namespace bench
