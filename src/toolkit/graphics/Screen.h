#pragma once
// The screen's colour depth in bits per pixel, looked up once when the program starts.
// JPEG decoding and run-length encoded bitmaps depend on it; tests set it directly.
int ScreenBitsPerPixel();
void SetScreenBitsPerPixel(int bits);
