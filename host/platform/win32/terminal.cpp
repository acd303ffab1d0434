/*
 * Asks the C run-time whether stderr leads to a character device.
 */
#include "host/platform/terminal.h"

#include <cstdio>
#include <io.h>

bool errorStreamIsTerminal() { return _isatty(_fileno(stderr)) != 0; }
