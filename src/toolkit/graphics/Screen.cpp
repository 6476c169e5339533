/*
 * The depth is a file-local value, 24 until it is set.
 */
#include "Screen.h"

namespace {
int screenBits = 24;
}

int ScreenBitsPerPixel() { return screenBits; }
void SetScreenBitsPerPixel(int bits) { screenBits = bits; }
