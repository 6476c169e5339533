#pragma once
// A drop-down list (no typing) whose entries, and the face of the closed list, are drawn by
// the program through OnDrawItem. Every entry is ItemHeight pixels high.
#include "Canvas.h"
#include "Control.h"

#include <string>
#include <vector>

class QComboBox;

class TComboBox : public TControl {
public:
    enum TOwnerDrawFlag { odSelected = 1, odFocused = 2, odComboBoxEdit = 4 };
    using TOwnerDrawState = int;
    using TDrawItemEvent =
        std::function<void(TComboBox* Control, int Index, const TRect& Rect, TOwnerDrawState State)>;

    TComboBox(QWidget* parent, const std::vector<std::string>& items, int itemHeight);

    int ItemIndex() const;
    // Selecting from code raises no change event.
    void SetItemIndex(int index);
    int ItemHeight() const { return itemHeight_; }

    // The canvas of the entry being drawn; valid inside OnDrawItem only.
    TCanvas* Canvas() const { return canvas_; }

    TDrawItemEvent OnDrawItem;
    // Runs when the user chooses an entry with the mouse or the keyboard.
    TNotifyEvent OnChange;

    // Draws entry `index` into `rect` as the classic control does: the canvas gets the list's
    // font and brush (the highlight colours when selected), the handler draws, and a focus
    // rectangle follows when the entry has the focus. An index of -1 only fills the rectangle.
    void DrawEntry(QPainter& painter, int index, const TRect& rect, TOwnerDrawState state);

private:
    QComboBox* Box() const;
    int itemHeight_;
    TCanvas* canvas_ = nullptr;
};
