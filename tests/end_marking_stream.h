// The text stream of a host that marks the end of its stored lines: past the last one a read
// delivers zeros and answers -1, where the stand-in's answers 0 as it does for an empty line.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/streams.h"
#include "library/host_interface.h"

class EndMarkingTextStream {
public:
    explicit EndMarkingTextStream(std::vector<std::string> lines)
        : stored(lines.size()), lines(std::move(lines)) {}

    // Valid while this stream lives.
    const LoadStream* record() {
        stream.data = this;
        return &stream;
    }

private:
    static int read(void* data, void* buffer, int count) {
        auto& self = *static_cast<EndMarkingTextStream*>(data);
        const bool pastTheEnd = self.lines.position() >= self.stored;
        const LoadStream* inner = self.lines.record();
        const int answer = inner->read(inner->data, buffer, count);
        return pastTheEnd ? -1 : answer;
    }

    std::size_t stored;
    TextLoadStream lines;
    LoadStream stream{streamText, nullptr, read};
};
