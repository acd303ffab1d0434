// Whether a file named by the skin engine (a skin document, a wizard file) is there to be read.
#pragma once

// True when path names a file that can be opened for reading. Nothing is read; the file is
// closed again at once.
bool isReadableFile(const char* path);
