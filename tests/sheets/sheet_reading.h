#pragma once
// Reading back what the sheets wrote: a picture's rows through imageio's readers, a PDF's text
// through pdftotext.
#include "PictureFiles.h"

#include <array>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sheets_test {

// A picture's rows of blue, green, red.
struct Rows {
    int width = 0;
    std::vector<std::vector<uint8_t>> rows;

    uint32_t Packed(int x, int y) const
    {
        const uint8_t* pixel = &rows[y][3 * size_t(x)];
        return pixel[2] | pixel[1] << 8 | uint32_t(pixel[0]) << 16;
    }
};

inline Rows ReadRows(const std::string& path)
{
    const std::unique_ptr<RowSource> source = OpenPicture(path);
    Rows picture{source->Shape().width, std::vector<std::vector<uint8_t>>(source->Shape().height)};
    source->Read(
        [&](const RowBand& band) {
            for (int y = band.from; y < band.to; ++y)
                picture.rows[y].assign(band.colour[y - band.from], band.colour[y - band.from] + 3 * picture.width);
            return true;
        },
        {});
    return picture;
}

// The text of a PDF as pdftotext reads it, in reading order.
inline std::string PdfText(const std::string& path)
{
    std::string text;
    const std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(("pdftotext '" + path + "' -").c_str(), "r"), pclose);
    std::array<char, 4096> buffer;
    for (size_t n; pipe && (n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;)
        text.append(buffer.data(), n);
    return text;
}

// Whether the words come in the text in this order.
inline bool InOrder(const std::string& text, const std::vector<std::string>& words)
{
    size_t at = 0;
    for (const std::string& word : words) {
        at = text.find(word, at);
        if (at == std::string::npos)
            return false;
        at += word.size();
    }
    return true;
}

}  // namespace sheets_test
