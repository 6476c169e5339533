#pragma once
// Pictures of 24-bit blue-green-red rows as JPEG files, written with libjpeg-turbo's defaults
// (baseline, 4:2:0 chroma sampling) at a given quality.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// What a file carries beside its picture: the JFIF density in dots per inch (none when 0), a
// colour profile (in APP2 chunks), and further segments written as given (marker code, bytes).
struct JpegFileExtras {
    int dpiX = 0;
    int dpiY = 0;
    std::vector<uint8_t> icc;
    std::vector<std::pair<int, std::vector<uint8_t>>> markers;
};

// A JPEG file compressed into memory a band of rows at a time, top to bottom. Every call raises
// EJPEG with the library's message code when the library fails.
class JpegCompressor {
public:
    JpegCompressor(int width, int height, int quality, const JpegFileExtras& extras);
    ~JpegCompressor();
    JpegCompressor(const JpegCompressor&) = delete;
    JpegCompressor& operator=(const JpegCompressor&) = delete;

    // The next `count` rows, width x 3 bytes each.
    void WriteRows(const uint8_t* const* rows, int count);
    // The whole file, once every row was written.
    std::vector<uint8_t> Finish();

    struct State;  // the library's objects (JpegEncoder.cpp)

private:
    std::unique_ptr<State> state_;
};
