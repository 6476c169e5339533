#pragma once
// Pictures for the convert and save tests: hand-made bitmap files written into the test's
// folder, opened and saved through the main window's own handlers with the dialogs answered.
#include "../toolkit/bmp_fixture.h"
#include "Dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Answers the open and save dialogs with the names set here, as the user would; an empty
// name cancels. Removed again when the test ends.
class DialogAnswers {
public:
    DialogAnswers()
    {
        TPictureDialog::ExecuteSeam = [this](TPictureDialog& dialog) {
            const std::string& name = dialog.DialogMode() == TPictureDialog::Mode::Open ? open : save;
            ++shown;
            if (name.empty()) return false;
            dialog.FileName = name;
            return true;
        };
    }
    ~DialogAnswers() { TPictureDialog::ExecuteSeam = nullptr; }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    std::string open;
    std::string save;
    int shown = 0;
};

// Pixel data of a 24-bit picture stored bottom-up (or top-down), each row padded with `pad`
// bytes: pixel (x, y) of the picture, y = 0 at the top, is pixel(x, y) as blue, green, red.
template <class Pixel>
std::vector<uint8_t> StoredRows24(int width, int height, bool topDown, uint8_t pad, Pixel pixel)
{
    const int rowSize = (width * 24 + 31) / 32 * 4;
    std::vector<uint8_t> data;
    for (int i = 0; i < height; ++i) {
        const int y = topDown ? i : height - 1 - i;
        for (int x = 0; x < width; ++x) {
            const std::array<uint8_t, 3> bgr = pixel(x, y);
            data.insert(data.end(), bgr.begin(), bgr.end());
        }
        data.insert(data.end(), size_t(rowSize - 3 * width), pad);
    }
    return data;
}
