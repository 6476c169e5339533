#pragma once
// Runs the jobs on a few threads, each converting one picture at a time, so at most that many
// pictures are in memory however many files there are.
#include "BatchJobs.h"
#include "ConvertFile.h"

#include <atomic>
#include <vector>

struct RunSettings {
    ConvertSettings convert;
    int skipped = 0;         // files in the folders that are no pictures, for the summary
    int jobs = 1;            // pictures converted at once
    bool quiet = false;      // no progress line
    bool verbose = false;    // one line a file
};

// Exit status of a run stopped by `stop` (SIGINT's 128 + 2).
inline constexpr int kStoppedStatus = 130;

// Converts every job. Each failure is one line on standard error, "input: message"; the other
// outputs are still written. Closes with a note on the pictures that carry an orientation the
// run kept (without --auto-orient), and a summary of the files written, failed and skipped.
// Returns 0 when all were written, 1 when some failed, and kStoppedStatus when `stop` was set
// (what was under way is left unwritten).
int RunJobs(const std::vector<BatchJob>& jobs, const RunSettings& settings, const std::atomic<bool>& stop);
