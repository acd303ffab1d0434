// Where a file really is: every symbolic link (and, on Windows, every junction) resolved.
#pragma once

// Whether path names an existing file or folder that lies, once both are resolved, inside
// folder (also resolved, so that a folder reached through a link counts as itself). False when
// either cannot be resolved (a missing file) and for the folder itself.
bool resolvesInside(const char* path, const char* folder);
