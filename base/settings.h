// The per-user settings of the plug-in (its one value is "skin", the chosen skin's folder name).
//
// Settings live in the folder $XDG_CONFIG_HOME/Vantrel/Tidemill1 (~/.config/Vantrel/Tidemill1
// when XDG_CONFIG_HOME is unset, empty or not absolute); each value is a file in it named after
// the value, holding the value's data. Either call creates the folder when it is missing.
//
// Value names must be plain file names: an empty name, ".", ".." or a name holding '/' is
// refused (false), so a name can never reach outside the settings folder.
#pragma once

constexpr int kSettingSize = 260;

// Stores exactly kSettingSize bytes of data under name. True when the value was stored.
bool writeSetting(const char* name, const char* data);

// Stores the text alone (its characters, without the zero after them) under name; a text of
// kSettingSize characters or more is refused. True when the value was stored.
bool writeSettingText(const char* name, const char* text);

// Reads the value name into buffer (kSettingSize bytes). False when the settings folder had to
// be created by this call, when the value is absent or unreadable, or when it holds more than
// kSettingSize bytes. On success the buffer is zero-terminated: a value without a zero in its
// first kSettingSize bytes is cut to kSettingSize - 1 characters.
bool readSetting(const char* name, char* buffer);
