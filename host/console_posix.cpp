/*
 * Tells whether a C stream is a terminal, using POSIX isatty.
 */
#include <unistd.h>

#include "host/console.h"

bool isTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}
