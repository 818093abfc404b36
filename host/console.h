// What the command line needs to know of where its messages go.
#pragma once

#include <cstdio>

// Whether the stream is a terminal, where a line can be redrawn in place.
bool isTerminal(std::FILE* stream);
