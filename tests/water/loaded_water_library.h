// A fresh load of the water library test module, its table looked up as the host looks up a
// Global.
#pragma once

#include <gtest/gtest.h>

#include "host/loader.h"
#include "host/stand_in_host.h"
#include "tests/water/water_library_module.h"

class LoadedWaterLibrary {
public:
    LoadedWaterLibrary() : module("water_library_module") {
        GlobalServiceRecord record{waterLibraryGlobal, nullptr};
        EXPECT_EQ(
            module.activate(globalClass, waterLibraryGlobal, 1, StandInHost::globalFunc(), &record),
            0);
        functions = static_cast<const WaterLibraryFunctions*>(record.data);
    }
    const WaterLibraryFunctions& operator*() const { return *functions; }
    const WaterLibraryFunctions* operator->() const { return functions; }

private:
    Module module;
    const WaterLibraryFunctions* functions = nullptr;
};
