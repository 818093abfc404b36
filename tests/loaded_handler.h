// A handler server of a built module, activated as the host activates it, and the check every
// test of an effect ends with.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "host/loader.h"
#include "host/stand_in_host.h"

// Activates the server at the version into a table zeroed as the host hands it over. Use inside
// ASSERT_NO_FATAL_FAILURE: a refusal fails the test before anything is called.
inline void activateLoadedHandler(const Module& module, const char* className, const char* name,
                                  int version, HandlerTable& table) {
    std::memset(&table, 0, sizeof table);
    ASSERT_EQ(module.activate(className, name, version, StandInHost::globalFunc(), &table),
              activateOK)
        << name;
}

// Whatever a test did, every instance has gone and taken its envelopes and globals along.
inline void expectNothingLeft(const StandInHost& host) {
    EXPECT_TRUE(host.envelopes.alive().empty());
    EXPECT_TRUE(host.envelopes.errors().empty());
    EXPECT_TRUE(host.globals.unreleased().empty());
    EXPECT_TRUE(host.globals.errors().empty());
}
