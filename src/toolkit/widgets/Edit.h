#pragma once
// A single-line edit box with the classic exit and key-press events.
#include "Control.h"

class QLineEdit;

class TEdit : public TControl {
public:
    TEdit(QWidget* parent, const std::string& text);

    std::string Text() const;
    void SetText(const std::string& text);
    void SetFocus();

    // Runs when the focus moves to another control of the same window.
    TNotifyEvent OnExit;
    // Runs for each typed character before the box handles it; setting Key to 0 swallows it.
    TKeyPressEvent OnKeyPress;

private:
    QLineEdit* LineEdit() const;
};
