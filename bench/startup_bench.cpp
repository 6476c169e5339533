// Start-up: the time from launching Tintara until the X server maps its main window, against
// the same for a bare Qt window built the same way (bare_window.cpp). The probe watches the
// root window for the map, so no program is changed or instrumented for it. Each iteration
// launches Tintara and the two references in turn, starting with a different one each time,
// and ends each of them again.
//
// `ratio` compares the medians of the processor time each program used until it was ended just
// after its window appeared (user and system, its threads included, from wait4), with the bare
// window that shows one line of text; the goal is at most 1.3. Processor time, unlike the wall
// clock, leaves out the time other programs on a busy machine take; `wall_ratio` is the same
// comparison in wall time. `ratio_empty` compares with the window that shows nothing at all and
// so never sets up its fonts.
//
// Needs an X server of its own, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/startup_bench
#include "Timing.h"

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

// A connection that hears of every window mapped on the root window.
class MapWatcher {
public:
    MapWatcher() : connection_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~MapWatcher() { xcb_disconnect(connection_); }
    MapWatcher(const MapWatcher&) = delete;
    MapWatcher& operator=(const MapWatcher&) = delete;

    bool Connected() const { return !xcb_connection_has_error(connection_); }

    // Waits for the next top-level map; false when the deadline passes first.
    bool WaitForMap(Clock::time_point deadline)
    {
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
                std::free(event);
                if (mapped) return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return false;
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            poll(&fd, 1, int(left.count()));
        }
    }

    // Forgets every event so far (a round trip makes sure the server has sent them all).
    void Drain()
    {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
    }

private:
    xcb_connection_t* connection_;
};

struct Run {
    double wall = -1, processor = -1;  // seconds; negative when the window never appeared
};

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// Launches the program, waits until its window is mapped, and ends it at once.
Run TimeToWindow(MapWatcher& watcher, const char* program, const char* option)
{
    watcher.Drain();
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(option), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) return {};
    const bool mapped = watcher.WaitForMap(start + std::chrono::seconds(20));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    kill(pid, SIGKILL);
    rusage usage{};
    wait4(pid, nullptr, 0, &usage);
    if (!mapped) return {};
    return {wall, Seconds(usage.ru_utime) + Seconds(usage.ru_stime)};
}

void BM_StartUp(benchmark::State& state)
{
    MapWatcher watcher;
    if (!watcher.Connected()) {
        state.SkipWithError("no X server: run under xvfb-run");
        for (auto _ : state) {}
        return;
    }
    // A settings folder of its own: the first run fills it, as a user's first start does, and
    // every later run starts from the stored settings; ended by a signal, none writes back.
    std::string folder = (std::filesystem::temp_directory_path() / "tintara-startup-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        for (auto _ : state) {}
        return;
    }
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");

    struct Side {
        const char* program;
        const char* option;
        std::vector<double> wall, processor;
    };
    Side sides[] = {{TINTARA_EXE, nullptr, {}, {}}, {BARE_WINDOW_EXE, nullptr, {}, {}},
                    {BARE_WINDOW_EXE, "--empty", {}, {}}};
    size_t first = 0;
    bool failed = false;
    for (auto _ : state) {
        // Rotating the order keeps any one side from always finding the caches warm.
        for (size_t i = 0; i < std::size(sides) && !failed; ++i) {
            Side& side = sides[(first + i) % std::size(sides)];
            const Run run = TimeToWindow(watcher, side.program, side.option);
            failed = run.wall < 0;
            side.wall.push_back(run.wall);
            side.processor.push_back(run.processor);
        }
        first = (first + 1) % std::size(sides);
        if (failed) {
            state.SkipWithError("a window did not appear within 20 s");
            break;
        }
        state.SetIterationTime(sides[0].wall.back());
    }
    std::filesystem::remove_all(folder);
    if (failed) return;
    const Side &program = sides[0], &text = sides[1], &empty = sides[2];
    state.counters["tintara_ms"] = 1000 * bench::Median(program.processor);
    state.counters["bare_text_ms"] = 1000 * bench::Median(text.processor);
    state.counters["bare_empty_ms"] = 1000 * bench::Median(empty.processor);
    state.counters["ratio"] = bench::Median(program.processor) / bench::Median(text.processor);
    state.counters["wall_ratio"] = bench::Median(program.wall) / bench::Median(text.wall);
    state.counters["ratio_empty"] = bench::Median(program.processor) / bench::Median(empty.processor);
}
}  // namespace

BENCHMARK(BM_StartUp)->UseManualTime()->Iterations(25)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
