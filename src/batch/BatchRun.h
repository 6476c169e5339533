#pragma once
// Runs the jobs on a few threads, each converting one picture at a time, so at most that many
// pictures are in memory however many files there are.
#include "BatchJobs.h"
#include "ConvertFile.h"
#include "StopRequest.h"

#include <vector>

struct RunSettings {
    ConvertSettings convert;
    int jobs = 1;            // pictures converted at once
    bool quiet = false;      // no progress line, no closing summary
    bool verbose = false;    // one line a file
};

// Exit status of a run stopped by `stop` (SIGINT's 128 + 2).
inline constexpr int kStoppedStatus = 130;

// Converts every job. Each failure is one line on standard error, "input: message", and so is
// each warning, "input: warning: cause", and each folder entry that could not be looked at,
// "entry: reason", a failure too; names are quoted where they need it (QuotedName). The other
// outputs are still written; a folder given in which no picture was found is one line too.
// Unless quiet, the run closes with notes on the pictures that carry an orientation the run
// kept (without --auto-orient) and on those whose transparency the output format dropped,
// then a line that counts the outputs written, the files skipped in folders, the failures and
// the warnings; that line is left out when everything was written without a word, unless
// verbose or standard error is a terminal. Returns 0
// when all were written, 1 when some failed, and kStoppedStatus when `stop` was set (what was
// under way is left unwritten).
int RunJobs(const BatchJobs& planned, const RunSettings& settings, const StopRequest& stop);
