// The stand-in host: the globals it serves and the modules it has loaded. The functions it hands
// to modules take no context, so one host is current at a time and they reach it here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/envelopes.h"
#include "host/globals.h"
#include "host/loader.h"

class StandInHost {
public:
    StandInHost();
    ~StandInHost();
    StandInHost(const StandInHost&) = delete;
    StandInHost& operator=(const StandInHost&) = delete;

    // The host that the modules' calls reach; there is always one while a module runs.
    static StandInHost& current();

    // The current host, or null while none runs.
    static StandInHost* running();

    // The GlobalFunc handed to every activation.
    static GlobalFunc* globalFunc();

    GlobalRegistry globals;
    MessageLog messages;
    EnvelopeHandler envelopes;

private:
    StandInHost* previous = nullptr;
};
