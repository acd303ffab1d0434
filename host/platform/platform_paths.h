// Where the operating system keeps the plug-in's machine-wide data, and where the plug-in itself is.
#pragma once

// Copies into out (outSize bytes) the first folder D of $XDG_DATA_DIRS (default
// "/usr/local/share:/usr/share"; empty and relative entries are ignored) for which D/subfolder
// is an existing folder. D is copied as written, without subfolder. False when there is none;
// a D too long for out is passed over. On Windows: the shell's machine-wide application-data
// folder (CSIDL_COMMON_APPDATA), whether or not subfolder exists in it; false only when the
// shell cannot give it.
bool findDataFolder(const char* subfolder, char* out, int outSize);

// True when path names an existing folder.
bool isFolderPath(const char* path);

// Copies into out (outSize bytes) the path of the file (shared library or program) that holds
// this code. False when the system cannot tell or the path does not fit.
bool ownModulePath(char* out, int outSize);
