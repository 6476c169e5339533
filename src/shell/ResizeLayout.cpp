/*
 * Computes each control's position from the outer window size by fixed offsets from the right and
 * bottom edges; at the designed 600 x 406 the picture area is 182 x 287.
 */
#include "ResizeLayout.h"

MainLayout MainLayoutFor(int w, int h)
{
    MainLayout l{};
    l.pictureAreaWidth = w - 418;
    l.panelWidth = l.pictureAreaWidth + 2;
    l.comboBoxWidth = w - 455;
    l.logoLeft = w - 90;
    l.pictureAreaHeight = h - 119;
    l.panelHeight = l.pictureAreaHeight + 2;
    l.labelSampleTop = h - 66;
    l.comboBoxTop = l.labelSampleTop - 4;
    l.labelCbTop = h - 66;
    l.editCrTop = l.labelCbTop - 4;
    l.labelCrTop = l.labelCbTop;
    l.editCbTop = l.editCrTop;
    l.scrollBarCbTop = h - 94;
    l.gradeHeight = h - 104;
    l.scrollBarCrHeight = l.gradeHeight;
    return l;
}
