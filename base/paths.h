// Path helpers and the two well-known file locations.
//
// Paths are narrow strings held in fixed buffers of kMaxPath characters, the terminating zero
// included, with components joined by single kPathSeparator characters.
//
// Overlong paths: a result that would not fit into kMaxPath characters is never cut (a cut path
// could name a different file). appendPath and joinPath then leave an empty path and return
// false; the two locations return an empty string. Opening an empty path always fails, so the
// callers report it as a missing file.
#pragma once

constexpr int kMaxPath = 260;
#if defined(_WIN32)
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// Appends one component to path (a kMaxPath buffer): a separator first unless the path is empty
// or already ends in one, then the component unchanged. False (and path emptied) when the
// result would not fit.
bool appendPath(char* path, const char* component);

// Joins the components (const char*, ended by nullptr) into out (a kMaxPath buffer) as
// appendPath does, starting from the empty string; no components give the empty string.
// False (and out emptied) when the result would not fit.
bool joinPath(char* out, ...) __attribute__((sentinel));

// The default bank file: <application-data folder>/Vantrel/TM1/Presets/default.fxb, or
// <library folder>/TM1/Presets/default.fxb when there is no application-data folder (written
// with kPathSeparator). On Linux the application-data folder is the first folder D of
// $XDG_DATA_DIRS (default "/usr/local/share:/usr/share") for which D/Vantrel/TM1 exists; on
// Windows it is the machine-wide one the shell names. The library folder is the folder of the
// file that holds this code. The result lives in a buffer of the calling thread that its next
// call replaces (calls from several threads at once do not meet); nothing checks that the file
// exists.
const char* defaultBankPath();

// The skins folder: <application-data folder>/Vantrel/TM1/Skins, or <library folder>/Skins.
// Same rules and buffer lifetime as defaultBankPath (a buffer of its own).
const char* skinsFolderPath();
