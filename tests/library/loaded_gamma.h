// The gamma of a fresh module load, for tests whose expectations depend on VELA_GAMMA: a module
// reads the variable once and keeps it until it unloads, so each case loads the gamma test
// module afresh after setting the variable.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "host/loader.h"
#include "host/stand_in_host.h"
#include "tests/library/gamma_module.h"

inline void setGammaVariable(const std::optional<std::string>& value) {
#ifdef _WIN32
    _putenv_s("VELA_GAMMA", value ? value->c_str() : "");  // "" removes it
#else
    if (value) {
        setenv("VELA_GAMMA", value->c_str(), 1);
    } else {
        unsetenv("VELA_GAMMA");
    }
#endif
}

// A fresh load of the gamma module, its table looked up as the host looks up a Global.
class GammaModule {
public:
    GammaModule() : module("gamma_module") {
        GlobalServiceRecord record{gammaFunctionsGlobal, nullptr};
        EXPECT_EQ(module.activate(globalClass, gammaFunctionsGlobal, 1, StandInHost::globalFunc(),
                                  &record),
                  0);
        functions = static_cast<const GammaFunctions*>(record.data);
    }
    double encode(float v) const { return functions->encode(&v); }
    double decode(float v) const { return functions->decode(&v); }

    Module module;
    const GammaFunctions* functions = nullptr;
};
