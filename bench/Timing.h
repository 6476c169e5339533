#pragma once
// Timing of the benchmarks' runs: processor and wall time of each run, a step and its reference
// run in turns, and medians, which resist the odd run that another program's burst of activity
// slowed down.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace bench {

// Processor time of this thread (user and system): unlike the wall clock it does not count
// the time other programs on a busy machine take the processor away.
inline double ThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Processor time of all this process's threads: the whole work of a step that other threads help.
inline double ProcessSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

inline double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The thread, process and wall time of every run of a step.
struct Timing {
    std::vector<double> thread, process, wall;
    template <typename Fn>
    void Add(Fn&& fn)
    {
        const double t = ThreadSeconds(), p = ProcessSeconds(), w = WallSeconds();
        fn();
        thread.push_back(ThreadSeconds() - t);
        process.push_back(ProcessSeconds() - p);
        wall.push_back(WallSeconds() - w);
    }
};

// Times the measured step and its reference once in each iteration, taking turns at going first
// so that both meet the same machine load and neither always finds the caches warm; an
// iteration counts the measured step's wall time.
template <class Step, class ReferenceStep>
void TimeInTurns(benchmark::State& state, Timing& measured, Step&& step, Timing& reference, ReferenceStep&& referenceStep)
{
    bool referenceFirst = true;
    for (auto _ : state) {
        if (referenceFirst) reference.Add(referenceStep);
        measured.Add(step);
        if (!referenceFirst) reference.Add(referenceStep);
        referenceFirst = !referenceFirst;
        state.SetIterationTime(measured.wall.back());
    }
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median over the runs of measured[i] / reference[i]: each pair ran back to back, so the
// median ratio shrugs off the runs that other programs on a busy machine slowed down.
inline double MedianRatio(const std::vector<double>& measured, const std::vector<double>& reference)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < measured.size() && i < reference.size(); ++i)
        ratios.push_back(measured[i] / reference[i]);
    return Median(ratios);
}

}  // namespace bench
