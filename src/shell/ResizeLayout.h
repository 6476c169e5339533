#pragma once
// Where the main window's growing controls go for an outer window size. The constants keep
// the panel, the sample box, the logo and the bottom row at fixed distances from the right
// and bottom edges, and let the colour plane and the Cr bar grow in height.
struct MainLayout {
    int pictureAreaWidth, panelWidth, comboBoxWidth, logoLeft;
    int pictureAreaHeight, panelHeight, labelSampleTop, comboBoxTop, labelCbTop, editCrTop;
    int labelCrTop, editCbTop, scrollBarCbTop, gradeHeight, scrollBarCrHeight;
};

MainLayout MainLayoutFor(int outerWidth, int outerHeight);
