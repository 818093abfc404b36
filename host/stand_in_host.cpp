#include "host/stand_in_host.h"

#include <cstdio>
#include <cstdlib>

namespace {
StandInHost* currentHost = nullptr;

void* lookupGlobal(const char* name, int use) {
    return StandInHost::current().globals.lookup(name, use);
}

// "Product Info" is only tested for an answer; this is the answer.
struct ProductInfo {
    const char* product = "VelaTools stand-in host";
} productInfo;
}  // namespace

StandInHost::StandInHost() : previous(currentHost) {
    currentHost = this;
    globals.provide(productInfoGlobal, &productInfo);
    globals.provide(infoMessagesGlobal, MessageLog::table());
    globals.provide(envelopeHandlerGlobal, EnvelopeHandler::table());
}

StandInHost::~StandInHost() { currentHost = previous; }

StandInHost& StandInHost::current() {
    if (currentHost == nullptr) {
        std::fprintf(stderr, "a module called the host while no stand-in host was running\n");
        std::abort();
    }
    return *currentHost;
}

StandInHost* StandInHost::running() { return currentHost; }

GlobalFunc* StandInHost::globalFunc() { return lookupGlobal; }
