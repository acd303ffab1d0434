// The per-user place that holds a product's settings, one entry per value: on Linux a folder
// with one small file per value, on Windows the registry key HKEY_CURRENT_USER\Software\<relative
// folder> with one registry value per value (the "folder" below is then the key's path).
#pragma once

// Opens the folder <config home>/relativeFolder (parts separated by '/'), creating it and its
// parents when missing, and copies its path into folder (folderSize bytes). The config home is
// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config. *created is set to whether
// this call made the folder. False when there is no config home, the folder cannot be made, or
// its path does not fit.
bool openSettingsFolder(const char* relativeFolder, char* folder, int folderSize, bool* created);

// Writes size bytes as the whole content of folder/name, through a temporary file in the folder
// renamed over the name (a symlink there is replaced, not followed). True when all were written
// and the new content is in place. Temporary files of this naming (".<name>.XXXXXX") that a
// killed write left in the folder more than a minute ago are removed first.
bool writeSettingsFile(const char* folder, const char* name, const void* data, int size);

// Reads folder/name into buffer (capacity bytes) and sets *size to its length. False when the
// file is missing or unreadable, is not a regular file (refused without blocking), or holds
// more than capacity bytes.
bool readSettingsFile(const char* folder, const char* name, void* buffer, int capacity, int* size);
