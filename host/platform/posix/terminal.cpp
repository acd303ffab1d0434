/*
 * Tells whether standard error is attached to a terminal.
 */
#include "host/platform/terminal.h"

#include <unistd.h>

bool errorStreamIsTerminal() { return isatty(STDERR_FILENO) == 1; }
