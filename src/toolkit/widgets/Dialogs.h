#pragma once
// The picture open and save dialogs. Filters are written as "text|patterns|text|patterns…";
// FilterIndex counts from 1 and keeps the entry last confirmed.
#include "Classes.h"

#include <string>

class TPictureDialog : public TObject {
public:
    enum class Mode { Open, Save };
    explicit TPictureDialog(Mode mode) : mode_(mode) {}

    std::string Filter;
    int FilterIndex = 1;
    std::string FileName;
    std::string InitialDir;

    // Runs the dialog modally, through CurrentDesktop(); false when the user cancels.
    bool Execute();

    Mode DialogMode() const { return mode_; }

private:
    Mode mode_;
};

class TOpenPictureDialog : public TPictureDialog {
public:
    TOpenPictureDialog() : TPictureDialog(Mode::Open) {}
};

class TSavePictureDialog : public TPictureDialog {
public:
    TSavePictureDialog() : TPictureDialog(Mode::Save) {}
};
