// Writing 24-bit RGB pixels as a compressed PNG file (cairo's PNG writer on Linux; stb's image
// writer here).
#pragma once

#include <cstdint>

// Writes width x height pixels 0x00RRGGBB, row after row from the top (stride pixels a row), as
// an RGB PNG file at path. False when the file cannot be written.
bool writeRgbPng(const char* path, const uint32_t* pixels, int width, int height, int stride);
