// Fills a toolkit bitmap from a Windows bitmap file (BMP) on disk.
#pragma once

namespace VSTGUI {
class CBitmap;
}

// Gives bitmap the file's picture and size. The file may have 1, 4 or 8 bits a pixel with a
// palette, 16, 24 or 32 bits, stored bottom-up or top-down, uncompressed, with bit fields, or
// run-length encoded (8 and 4 bits). A missing, unreadable or damaged file, or one whose size is
// beyond kMaxBitmapSide or kMaxBitmapPixels, leaves the bitmap 0 x 0 without a picture and
// returns false; nothing large is allocated before the file is known to hold the pixels.
bool loadBitmapFile(VSTGUI::CBitmap* bitmap, const char* path);

constexpr long kMaxBitmapSide = 16384;
constexpr long kMaxBitmapPixels = 16L * 1024 * 1024;
