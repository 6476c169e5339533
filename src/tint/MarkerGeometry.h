#pragma once
// Where the colour plane's markers point, and which tint a pointer position picks: the plane's
// columns span the Cb axis, its rows (whatever its height) the Cr axis from the top down. All
// divisions truncate toward zero, as C++ integer division does.
#include "ColourPlane.h"
#include "Tints.h"

// The pointed pixel of the plane: column from Cb, row from Cr and the plane's height.
inline int MarkerColumn(int cb) { return ((cb - kChromaMin) * kColourPlaneWidth) / kChromaSteps; }
inline int MarkerRow(int cr, int planeHeight) { return (planeHeight * (kChromaMax - cr)) / kChromaSteps; }

// The tint picked at a pointer position already clamped to the plane.
inline int CbAtColumn(int x) { return (x * kChromaSteps + kChromaMin * kColourPlaneWidth) / kColourPlaneWidth; }
inline int CrAtRow(int y, int planeHeight) { return kChromaMax - (y * kChromaSteps) / planeHeight; }
