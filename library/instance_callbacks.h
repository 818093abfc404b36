// The five callbacks every effect with an instance record of its own fills alike: the record is
// made from the module's GlobalFunc (or from nothing, when it looks up no host service),
// destroyed as itself, and copied, loaded and saved through its copyFrom, load and save (or
// other members of those shapes). A null instance or stream leaves everything as it is and
// answers 0, and an exception ends here, as at every callback.
#pragma once

#include <type_traits>

#include "library/boundary.h"
#include "library/host_interface.h"
#include "library/module_frame.h"

template <class Record>
struct InstanceCallbacks {
    static Record& of(void* instance) { return *static_cast<Record*>(instance); }

    static void* create() noexcept {
        return guarded<void*>(nullptr, [] {
            if constexpr (std::is_constructible_v<Record, GlobalFunc*>) {
                return new Record(hostGlobalFunc);
            } else {
                return new Record();
            }
        });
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
        return loadWith<&Record::load>(instance, in);
    }
    static int save(void* instance, const SaveStream* out) noexcept {
        return saveWith<&Record::save>(instance, out);
    }

    // The same through another member, for a record that keeps its settings in more than one
    // form of block.
    template <void (Record::*read)(const LoadStream*)>
    static int loadWith(void* instance, const LoadStream* in) noexcept {
        return guarded(0, [&] {
            if (instance != nullptr && in != nullptr) (of(instance).*read)(in);
            return 0;
        });
    }
    template <void (Record::*write)(const SaveStream*) const>
    static int saveWith(void* instance, const SaveStream* out) noexcept {
        return guarded(0, [&] {
            if (instance != nullptr && out != nullptr) (of(instance).*write)(out);
            return 0;
        });
    }
};

// A shader's callbacks besides those five: new-time handed to the record's newTime(frame, time),
// or newTime(time) when the frame number is of no use to it, evaluate to its evaluate(sample)
// and, for a record that has them, init and cleanup (around a render) to its init() and
// cleanup(); init and new-time answer 0. Each record type has a cleanup of its own, so what it
// clears is always that type's own, never another's.
template <class Record>
struct ShaderCallbacks : InstanceCallbacks<Record> {
    static int init(void* instance) noexcept requires requires(Record& record) { record.init(); }
    {
        return guarded(0, [&] {
            if (instance != nullptr) InstanceCallbacks<Record>::of(instance).init();
            return 0;
        });
    }
    static void cleanup(void* instance) noexcept requires requires(Record& record) {
        record.cleanup();
    }
    {
        guarded([&] {
            if (instance != nullptr) InstanceCallbacks<Record>::of(instance).cleanup();
        });
    }
    static int newTime(void* instance, int frame, double time) noexcept {
        return guarded(0, [&] {
            if (instance == nullptr) return 0;
            Record& record = InstanceCallbacks<Record>::of(instance);
            if constexpr (requires { record.newTime(frame, time); }) {
                record.newTime(frame, time);
            } else {
                record.newTime(time);
            }
            return 0;
        });
    }
    static void evaluate(void* instance, ShadingSample* sample) noexcept {
        guarded([&] {
            if (instance != nullptr && sample != nullptr) {
                InstanceCallbacks<Record>::of(instance).evaluate(*sample);
            }
        });
    }
};

// An image filter's per-frame callback besides those five, handed to the record's
// process(frame), and its flags, from the record's flags() where it has one.
template <class Record>
struct ImageFilterCallbacks : InstanceCallbacks<Record> {
    static void process(void* instance, const FilterFrame* frame) noexcept {
        guarded([&] {
            if (instance != nullptr && frame != nullptr) {
                InstanceCallbacks<Record>::of(instance).process(*frame);
            }
        });
    }
    static int flags(void* instance) noexcept requires requires(const Record& record) {
        record.flags();
    }
    {
        return guarded(0, [&] {
            return instance != nullptr ? InstanceCallbacks<Record>::of(instance).flags() : 0;
        });
    }
};
