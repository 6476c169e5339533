#pragma once
// Pictures for the convert and save tests: hand-made bitmap files written into the test's
// folder, opened and saved through the main window's own handlers with the dialogs answered.
#include "../toolkit/bmp_fixture.h"
#include "Application.h"
#include "Desktop.h"
#include "Dialogs.h"
#include "MainWindowTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using Bgr = std::array<uint8_t, 3>;

// The luminance and the colour rule as written, evaluated in the extended format (exact for
// 8-bit channels and for the tints used here), truncated toward zero and clamped.
inline int ReferenceLuminance(Bgr p)
{
    const long double l = ((long double)p[2] * 0.299 + (long double)p[1] * 0.587) + (long double)p[0] * 0.114;
    return int(l);
}

inline uint8_t Channel(long double value) { return uint8_t(std::clamp<long double>(std::trunc(value), 0, 255)); }

inline Bgr ReferenceColour(int y, int cb, int cr)
{
    const long double Y = y, Cb = cb, Cr = cr;
    const long double r = (Cr * 1.402) + Y;
    const long double g = (Y - Cb * 0.3441) - Cr * 0.7139;
    const long double b = ((Cb * 1.7718) + Y) - Cr * 0.0012;
    return {Channel(b), Channel(g), Channel(r)};
}

inline Bgr Monotone(Bgr p, int cb, int cr) { return ReferenceColour(ReferenceLuminance(p), cb, cr); }

// Every pixel different and every channel value present: a picture that shows a wrong byte
// order, a wrong row or a wrong luminance.
inline Bgr Noise(int x, int y)
{
    std::mt19937 random(uint32_t(y * 7919 + x));
    return {uint8_t(random()), uint8_t(random()), uint8_t(random())};
}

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
// name cancels. Answers the screen's depth too when one is set here. Removed again when the
// test ends.
class DialogAnswers : public TDesktop {
public:
    DialogAnswers() { Application->SetDesktop(this); }
    ~DialogAnswers() override { Application->SetDesktop(nullptr); }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    bool ExecutePictureDialog(TPictureDialog& dialog) override
    {
        const std::string& name = dialog.DialogMode() == TPictureDialog::Mode::Open ? open : save;
        ++shown;
        if (name.empty()) return false;
        dialog.FileName = name;
        return true;
    }

    int ScreenBitsPerPixel() const override
    {
        return screenBitsPerPixel != 0 ? screenBitsPerPixel : TDesktop::ScreenBitsPerPixel();
    }

    std::string open;
    std::string save;
    int shown = 0;
    int screenBitsPerPixel = 0;  // 0: the real screen's
};

// A 24-bit picture's pixel (x, y), y = 0 at the top, as blue, green, red.
using PixelFn = std::function<Bgr(int x, int y)>;

// Pixel data of a 24-bit picture stored bottom-up (or top-down), each row padded with `pad`
// bytes: pixel (x, y) of the picture, y = 0 at the top, is pixel(x, y) as blue, green, red.
inline std::vector<uint8_t> StoredRows24(int width, int height, bool topDown, uint8_t pad, const PixelFn& pixel)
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

// The main window with its dialogs answered: pictures are opened, converted and saved
// through its buttons.
class PictureWindowTest : public MainWindowTest {
protected:
    // Writes the bitmap file, opens it through the open button and returns its path.
    std::string Open(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = (TempDir() / name).string();
        WriteFile(path, bytes);
        dialogs.open = path;
        Form().SpeedButtonOpen->Click();
        return path;
    }

    void Convert(int cb, int cr)
    {
        Probe().SetTint(cb, cr);
        Form().SpeedButtonChange->Click();
    }

    void Save(const std::string& path)
    {
        dialogs.save = path;
        Form().SpeedButtonSave->Click();
    }

    const TBitmap& Preview() { return Form().ImagePicture->Picture().Bitmap(); }

    Bgr PreviewPixel(int x, int y) { return PixelOf(Preview(), x, y); }

    static Bgr PixelOf(const TBitmap& bitmap, int x, int y)
    {
        const uint8_t* p = bitmap.ScanLine(y) + 3 * x;
        return {p[0], p[1], p[2]};
    }

    DialogAnswers dialogs;
};
