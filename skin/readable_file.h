// Whether a file named by the skin engine (a skin document, a wizard file) is there to be read.
#pragma once

// True when path names a regular file that can be opened for reading. Nothing is read and the
// file is closed again at once; a FIFO, a device or a folder in its place is refused without
// waiting.
bool isReadableFile(const char* path);
