#pragma once
// The main window with its open dialog answered by the test, and small picture files written
// on the spot.
#include "Application.h"
#include "Desktop.h"
#include "Dialogs.h"
#include "MainWindowTest.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void Put(Bytes& b, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) b.push_back(uint8_t(value >> (8 * i)));
}

// A 24-bit bottom-up bitmap file of one colour.
inline Bytes SolidBmp(int width, int height, uint8_t red, uint8_t green, uint8_t blue)
{
    const uint32_t rowSize = uint32_t(width * 3 + 3) / 4 * 4;
    const uint32_t pixelBytes = rowSize * uint32_t(height);
    Bytes b{'B', 'M'};
    Put(b, 54 + pixelBytes, 4), Put(b, 0, 4), Put(b, 54, 4);
    Put(b, 40, 4), Put(b, uint32_t(width), 4), Put(b, uint32_t(height), 4), Put(b, 1, 2), Put(b, 24, 2);
    Put(b, 0, 4), Put(b, pixelBytes, 4), Put(b, 2835, 4), Put(b, 2835, 4), Put(b, 0, 4), Put(b, 0, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) b.insert(b.end(), {blue, green, red});
        b.resize(b.size() + rowSize - uint32_t(width * 3));
    }
    return b;
}

// An icon directory with no images: it reads, but shows nothing.
inline Bytes EmptyIcon() { return {0, 0, 1, 0, 0, 0}; }

// An icon of one opaque 32-bit image of one colour (width and height below 256).
inline Bytes SolidIcon(int width, int height, uint8_t red, uint8_t green, uint8_t blue)
{
    const uint32_t maskRow = uint32_t(width + 31) / 32 * 4;
    const uint32_t imageBytes = 40 + uint32_t(width * height * 4) + maskRow * uint32_t(height);
    Bytes b;
    Put(b, 0, 2), Put(b, 1, 2), Put(b, 1, 2);  // reserved, type icon, one image
    b.insert(b.end(), {uint8_t(width), uint8_t(height), 0, 0});
    Put(b, 1, 2), Put(b, 32, 2), Put(b, imageBytes, 4), Put(b, 22, 4);
    // The image: an info header of twice the height (colour rows, then the mask rows).
    Put(b, 40, 4), Put(b, uint32_t(width), 4), Put(b, uint32_t(2 * height), 4), Put(b, 1, 2), Put(b, 32, 2);
    b.resize(b.size() + 24);
    for (int i = 0; i < width * height; ++i) b.insert(b.end(), {blue, green, red, 255});
    b.resize(b.size() + maskRow * uint32_t(height));  // all shown
    return b;
}

// The header record of an enhanced metafile framed 10 x 10 mm.
inline Bytes EmfHeader()
{
    Bytes b;
    Put(b, 1, 4), Put(b, 108, 4);
    b.resize(32);
    Put(b, 1000, 4), Put(b, 1000, 4), Put(b, 0x464D4520, 4);
    b.resize(108);
    return b;
}

class OpenFixture : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Application->SetDesktop(&answers);
    }

    void TearDown() override
    {
        Application->SetDesktop(nullptr);
        MainWindowTest::TearDown();
    }

    // Answers the open dialog with `answer`, or cancels it when there is none.
    struct Answers : TDesktop {
        explicit Answers(const std::optional<std::string>& answer) : answer(answer) {}
        bool ExecutePictureDialog(TPictureDialog& dialog) override
        {
            if (!answer) return false;
            dialog.FileName = *answer;
            return true;
        }
        const std::optional<std::string>& answer;
    };

    std::string Write(const std::string& name, const Bytes& bytes)
    {
        const std::filesystem::path path = TempDir() / name;
        WriteBytes(path, bytes);
        return path.string();
    }

    // Presses the open button and confirms `path` in the dialog.
    void Open(const std::string& path)
    {
        answer = path;
        Form().SpeedButtonOpen->Click();
    }

    void Drop(const std::vector<std::string>& names) { Probe().DropFiles(names); }

    const TBitmap& Preview() { return Form().ImagePicture->Picture().Bitmap(); }
    const TGraphic* Source() { return Form().ImageSrc->Picture().Graphic(); }
    std::string CurrentFile() { return Form().OpenPictureDialog->FileName; }
    TRect PreviewBounds() { return Form().ImagePicture->BoundsRect(); }
    bool ButtonsEnabled()
    {
        TFormMain& f = Form();
        const bool save = f.SpeedButtonSave->Enabled();
        EXPECT_EQ(f.SpeedButtonChange->Enabled(), save);
        EXPECT_EQ(f.SpeedButtonReLoad->Enabled(), save);
        return save;
    }

    std::optional<std::string> answer;  // the dialog's answer; none cancels
    Answers answers{answer};
};
