// The --info listing: what a host learns of a plug-in from its record and its dispatcher.
#pragma once

#include <cstdio>
#include <string>

class PluginHost;

void printInfo(const PluginHost& host, const std::string& path, std::FILE* out);
