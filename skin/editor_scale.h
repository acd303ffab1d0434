// The editor's scale for HiDPI screens: 1, or 2 for a window twice the skin's size in each
// direction. The setting "scale" ("1" or "2", beside "skin"; on Windows the registry value of
// that name), else the environment's GDK_SCALE when it is 1 or 2, else 1.
#pragma once

// text: a value as a user may write it ("2", "2\n", " 1 "); 0 for anything but 1 or 2.
int parseEditorScale(const char* text);

int readEditorScale();
