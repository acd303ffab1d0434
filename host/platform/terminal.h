// Whether the tool's error stream goes to a terminal, where a progress line that rewrites itself
// is wanted (not in a file or a pipe).
#pragma once

bool errorStreamIsTerminal();
