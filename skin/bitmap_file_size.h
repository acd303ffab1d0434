// The picture size a bitmap file declares, read from its headers alone, so that a skin can refuse
// an absurd picture before anything is allocated for it.
#pragma once

// Width and height (both positive) of the BMP file at path, from its file and picture headers.
// False when the file cannot be read or does not start like a BMP file.
bool readBitmapFileSize(const char* path, long& width, long& height);
