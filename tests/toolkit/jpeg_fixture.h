#pragma once
// Hand-made hostile JPEG files for the reader's tests, made from a small good one.
#include <algorithm>
#include <cstdint>
#include <vector>

// Where each scan starts: its SOS marker (0xFF 0xDA; entropy-coded data stuffs a zero after
// every 0xFF, so the pair is always a marker).
inline std::vector<size_t> ScanStarts(const std::vector<uint8_t>& jpeg)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            starts.push_back(i);
    return starts;
}

// The file with its last scan (its SOS marker up to the end-of-image marker) sent again until
// the file has `scans` scans: a progressive file's refinement repeated, which costs the decoder
// a pass over the whole picture each time and adds a few hundred bytes.
inline std::vector<uint8_t> WithScans(const std::vector<uint8_t>& jpeg, int scans)
{
    const std::vector<size_t> starts = ScanStarts(jpeg);
    const size_t end = jpeg.size() - 2;  // the end-of-image marker
    const std::vector<uint8_t> last(jpeg.begin() + long(starts.back()), jpeg.begin() + long(end));
    std::vector<uint8_t> bytes(jpeg.begin(), jpeg.begin() + long(end));
    for (int n = int(starts.size()); n < scans; ++n)
        bytes.insert(bytes.end(), last.begin(), last.end());
    bytes.insert(bytes.end(), jpeg.end() - 2, jpeg.end());
    return bytes;
}
