// Settings that multiply an effect's work, as the host sees them in a block it is about to load:
// a damaged block can ask a blurring shader for tens of thousands of rays a sample, and keeps
// its count (stored scenes hold it), but the user is told why the render crawls.
#pragma once

#include <string>
#include <vector>

#include "library/host_interface.h"

// The counts of the server's block, read through `in` as the effect's own load reads them, that
// ask for more than the effect's panel ever sets; each named with the setting and the count.
// `in` is a copy of the stream the effect will load from, since reading it moves it on.
std::vector<std::string> heavySettings(const std::string& server, const LoadStream* in);
