// Rendering audio through a loaded plug-in, block by block, as a host's audio thread does.
#pragma once

#include <string>

#include "tools/tm1-render/options.h"

class PluginHost;

// The sample rate of the render: the input file's, which --rate may only confirm (there is no
// resampling), else --rate. False with error set when the file cannot be read or disagrees.
bool renderRate(const Options& options, double& rate, std::string& error);

// Processes the input of the options through the plug-in and writes the output file and the
// report, at options.rate (see renderRate). False with error set to a one-line reason when a file cannot be read or written.
bool render(PluginHost& host, const Options& options, std::string& error);
