// The --info listing: what a host learns of a plug-in from its record and its dispatcher.
#pragma once

#include <cstdio>
#include <string>

class PluginHost;

// The program that --program names: a number counted from 1, else the first program of that
// name. -1 when there is none.
int programIndex(const PluginHost& host, const std::string& program);

void printInfo(const PluginHost& host, const std::string& path, std::FILE* out);
