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

// The default bank file, written with kPathSeparator. On Linux <library folder>/TM1/Presets/
// default.fxb when that file exists (what a user installed beside the module wins), else
// <application-data folder>/Vantrel/TM1/Presets/default.fxb, where the application-data folder
// is the first folder D of $XDG_DATA_DIRS (default "/usr/local/share:/usr/share") for which
// D/Vantrel/TM1 exists, else the library folder's path all the same. On Windows the
// application-data folder is the machine-wide one the shell names, and the library folder's path
// is taken only when the shell names none. The library folder is the folder of the
// file that holds this code. The result lives in a buffer of the calling thread that its next
// call replaces (calls from several threads at once do not meet); nothing checks that the file
// exists.
const char* defaultBankPath();

// The skins folder: <library folder>/Skins or <application-data folder>/Vantrel/TM1/Skins, on
// Linux the first when it is a folder. Same rules and buffer lifetime as defaultBankPath (a buffer of its own).
const char* skinsFolderPath();
