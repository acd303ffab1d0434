// Listing the entries of one folder.
#pragma once

using DirectoryVisitor = void (*)(void* context, const char* name, bool isDirectory);

// Calls visit once for every entry of folder, in the order the file system gives them ("." and
// ".." included when the system yields them). An entry is a directory when it is a folder or a
// link to one. False, without any call, when the folder cannot be opened.
bool visitDirectory(const char* folder, DirectoryVisitor visit, void* context);
