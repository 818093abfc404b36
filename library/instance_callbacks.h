// The callbacks every effect with an instance record of its own fills alike: the record is made
// from the module's GlobalFunc, destroyed as itself, and copied, loaded and saved through its
// copyFrom, load and save; shaders and pixel filters also take their frame's time and evaluate
// through its newTime and evaluate. A null instance, stream or sample leaves everything as it is
// and answers 0, and an exception ends here, as at every callback.
#pragma once

#include "library/boundary.h"
#include "library/host_interface.h"
#include "library/module_frame.h"

template <class Record>
struct InstanceCallbacks {
    static Record& of(void* instance) { return *static_cast<Record*>(instance); }

    static void* create() noexcept {
        return guarded<void*>(nullptr, [] { return new Record(hostGlobalFunc); });
    }
    static void destroy(void* instance) noexcept {
        guarded([&] { delete static_cast<Record*>(instance); });
    }
    static int copy(void* from, void* to) noexcept {
        return guarded(0, [&] {
            if (from != nullptr && to != nullptr) of(to).copyFrom(of(from));
            return 0;
        });
    }
    static int load(void* instance, const LoadStream* in) noexcept {
        return guarded(0, [&] {
            if (instance != nullptr && in != nullptr) of(instance).load(in);
            return 0;
        });
    }
    static int save(void* instance, const SaveStream* out) noexcept {
        return guarded(0, [&] {
            if (instance != nullptr && out != nullptr) of(instance).save(out);
            return 0;
        });
    }
    // The frame number is not used.
    static int newTime(void* instance, int /*frame*/, double time) noexcept {
        return guarded(0, [&] {
            if (instance != nullptr) of(instance).newTime(time);
            return 0;
        });
    }
    // A shading sample, or a pixel filter's pixel.
    template <class Sample>
    static void evaluate(void* instance, Sample* sample) noexcept {
        guarded([&] {
            if (instance != nullptr && sample != nullptr) of(instance).evaluate(*sample);
        });
    }
};
