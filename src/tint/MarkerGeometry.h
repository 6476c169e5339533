#pragma once
// Where the colour plane's markers point, and which tint a pointer position picks. All
// divisions truncate toward zero, as C++ integer division does.

// The pointed pixel of the plane: column from Cb, row from Cr and the plane's height.
inline int MarkerColumn(int cb) { return (cb * 360 + 46080) / 256; }
inline int MarkerRow(int cr, int planeHeight) { return (planeHeight * (127 - cr)) / 256; }

// The tint picked at a pointer position already clamped to the plane.
inline int CbAtColumn(int x) { return (x * 256 - 46080) / 360; }
inline int CrAtRow(int y, int planeHeight) { return 127 - (y * 256) / planeHeight; }
