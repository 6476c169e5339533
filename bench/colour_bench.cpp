// The monotone rewrite of a 24-megapixel picture (6000 x 4000, 3 bytes a pixel) against a
// memcpy of the same bytes. Each iteration times both, one after the other, so the ratio
// counter compares them under the same machine load; a ratio near 1 means the rewrite runs
// at the speed of memory.
#include "ColourRule.h"
#include "Monotone.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr size_t kRowBytes = 3 * kWidth;  // a multiple of 4: no padding
constexpr size_t kBytes = kRowBytes * kHeight;

struct Buffers {
    std::vector<uint8_t> source = std::vector<uint8_t>(kBytes);
    std::vector<uint8_t> copy = std::vector<uint8_t>(kBytes, 1);       // touched before timing
    std::vector<uint8_t> converted = std::vector<uint8_t>(kBytes, 1);

    Buffers()
    {
        std::mt19937 random(1);
        for (uint8_t& byte : source)
            byte = static_cast<uint8_t>(random());
    }
};

Buffers& Pictures()
{
    static Buffers buffers;
    return buffers;
}

double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

void BM_Memcpy(benchmark::State& state)
{
    Buffers& b = Pictures();
    for (auto _ : state) {
        std::memcpy(b.copy.data(), b.source.data(), kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBytes));
}

void BM_Monotone(benchmark::State& state)
{
    const auto kernel = static_cast<MonotoneKernel>(state.range(0));
    if (!MonotoneKernelAvailable(kernel)) {
        state.SkipWithError("kernel not supported by this processor");
        return;
    }
    Buffers& b = Pictures();
    const TintTable table = BuildTintTable(-22, 16);
    double copySeconds = 0, convertSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(b.copy.data(), b.source.data(), kBytes);
        benchmark::ClobberMemory();
        const auto copied = std::chrono::steady_clock::now();
        for (size_t y = 0; y < kHeight; ++y)
            MonotoneRowWith(kernel, &b.source[y * kRowBytes], &b.converted[y * kRowBytes], kWidth, table);
        benchmark::ClobberMemory();
        const auto converted = std::chrono::steady_clock::now();
        copySeconds += Seconds(copied - start);
        convertSeconds += Seconds(converted - copied);
        state.SetIterationTime(Seconds(converted - copied));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["memcpy_ms"] = 1000 * copySeconds / n;
    state.counters["monotone_ms"] = 1000 * convertSeconds / n;
    state.counters["ratio"] = convertSeconds / copySeconds;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBytes));
}

}  // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Monotone)
    ->ArgName("kernel")
    ->Arg(static_cast<int>(MonotoneKernel::Scalar))
    ->Arg(static_cast<int>(MonotoneKernel::Avx2))
    ->Arg(static_cast<int>(MonotoneKernel::Avx512))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
