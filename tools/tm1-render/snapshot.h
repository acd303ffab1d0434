// The editor as a host shows it: opened in a window of its own size, given idle time and the
// scripted pointer input, then written as PNG and closed.
#pragma once

#include <string>

#include "tools/host/plugin_host.h"
#include "tools/tm1-render/options.h"

// Runs the editor of host's plug-in for options.snapshot; false with a one-line error when the
// plug-in has no editor, there is no display, or the picture cannot be written.
bool snapshotEditor(PluginHost& host, const Options& options, std::string& error);
