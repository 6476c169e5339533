#pragma once
// A fixture with the real main window and about box, built as the program builds them, on
// Qt's offscreen platform, with the settings in a temporary folder and message boxes captured.
#include "UnitAbout.h"
#include "UnitMain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Reaches the main window's private state and methods.
class TFormMainProbe {
public:
    explicit TFormMainProbe(TFormMain& form) : f(form) {}
    void SetTint(int cb, int cr) { f.FCb = cb; f.FCr = cr; }
    void UpdateCb() { f.UpdateCb(); }
    void UpdateCr() { f.UpdateCr(); }
    void UpdateTint() { f.UpdateTint(); }
    void FitPicture() { f.FitPicture(); }
    void DropFiles(const std::vector<std::string>& names)
    {
        TMessage message{WM_DROPFILES, reinterpret_cast<uintptr_t>(new TDropFiles{names}), 0, 0};
        f.Dispatch(message);
    }
    const std::array<std::string, 3>& SampleNames() const { return f.FSampleName; }

private:
    TFormMain& f;
};

class MainWindowTest : public ::testing::Test {
protected:
    // Runs before the window is created; a test can fill the settings store here.
    virtual void BeforeCreate() {}

    void SetUp() override;
    void TearDown() override;

    TFormMain& Form() { return *FormMain; }
    TFormMainProbe Probe() { return TFormMainProbe(*FormMain); }
    std::filesystem::path TempDir() const { return tempDir_; }
    std::filesystem::path SettingsFile() const { return tempDir_ / "config" / "Korvel" / "Tintara.reg"; }
    // The error boxes shown so far (their texts, "." rule applied).
    std::vector<std::string> messages;

private:
    std::filesystem::path tempDir_;
};
