/*
 * Tells whether a C stream is a console, using the C runtime's _isatty.
 */
#include <io.h>

#include "host/console.h"

bool isTerminal(std::FILE* stream) {
    return _isatty(_fileno(stream)) != 0;
}
