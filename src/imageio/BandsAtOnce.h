#pragma once
// A picture read in bands on several threads at once, for a sink that takes rows in any order:
// thread t reads bands t, t + threads, t + 2 x threads, ... with a reader of its own and hands
// their rows over itself. The outcome is the one of reading the bands one after another: the
// failure and the warning of the first band, in the picture's order, that had one.
#include <functional>
#include <string>

// Reads band `band` and hands its rows over; false when the taker stopped the reading. Sets
// `warning` when the reading made something good in the band (as RowSource::Warning).
using BandReader = std::function<bool(int band, std::string& warning)>;

// Makes the reader of thread `thread` (0 .. threads - 1), on the calling thread, before any
// reading starts; what it raises goes straight through.
using BandReaderMaker = std::function<BandReader(int thread)>;

// Reads bands 0 .. bands - 1 on `threads` threads (the calling one among them) and returns the
// first band's warning; raises the first band's failure, after every thread has stopped. A band
// after one that failed, or any band once the taker stopped, is not read.
std::string ReadBandsAtOnce(int bands, int threads, const BandReaderMaker& makeReader);
