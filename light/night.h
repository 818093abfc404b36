// VelaLight_Night's instance record, shared by the filter and its panel.
#pragma once

#include "library/host_interface.h"
#include "library/text.h"

constexpr char nightDescription[] = "VelaLight Night";

// The envelopes are the host's raw handles; 0 means the setting is constant. Without the host's
// "EnvelopeHandler" the instance has no envelopes and every envelope operation does nothing.
class NightFilter {
public:
    explicit NightFilter(GlobalFunc* gf);
    ~NightFilter();
    NightFilter(const NightFilter&) = delete;
    NightFilter& operator=(const NightFilter&) = delete;

    void copyFrom(const NightFilter& from);
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    void process(const FilterFrame& frame) const;

    float multiplier = 3.0f;  // scales the brightness before the soft limit
    float cutoff = 0.03f;     // the most a channel gains, in the unit range
    EnvelopeHandle multiplierEnvelope = nullptr;
    EnvelopeHandle cutoffEnvelope = nullptr;
    EnvelopeFuncs* envelopes = nullptr;
    String comment;

private:
    void loadEnvelope(EnvelopeHandle& envelope, const LoadStream* in);
    float valueAt(EnvelopeHandle envelope, float constant, double time) const;

    GlobalFunc* const globalFunc;
};
