/*
 * Runs the host that modules call back into. Constructing a StandInHost makes it current, keeps
 * the host it displaced and registers the built-in globals. Destruction reports image entries
 * still loaded and restores the displaced host. Modules look globals up through lookupGlobal,
 * which reaches whichever host is current. A module's own Global servers are activated when it
 * loads and their answers registered, and moduleGlobals records which module serves each name so
 * the answers can be withdrawn on unload.
 */
#include "host/stand_in_host.h"

#include <cstdio>
#include <cstdlib>

namespace {
StandInHost* currentHost = nullptr;

void* lookupGlobal(const char* name, int use) {
    // Aborts through current() when no host is running, and passes use on to the registry
    // unchanged.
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
    globals.provide(imageListGlobal, ImageList::table());
    globals.provide(panelServicesGlobal, PanelServices::table());
    // The global's answer is the function itself.
    globals.provide(directoryInfoGlobal, reinterpret_cast<void*>(DirectoryInfo::function()));
}

StandInHost::~StandInHost() {
    for (const std::string& path : images.leftLoaded()) {
        std::fprintf(stderr, "vela-host: image left loaded: %s\n", path.c_str());
    }
    currentHost = previous;
}

StandInHost& StandInHost::current() {
    if (currentHost == nullptr) {
        std::fprintf(stderr, "a module called the host while no stand-in host was running\n");
        std::abort();
    }
    return *currentHost;
}

GlobalFunc* StandInHost::globalFunc() {
    return lookupGlobal;
}

void StandInHost::serveGlobalsOf(const Module& module, bool replacing) {
    for (const ServerEntry& server : module.servers()) {
        // Only servers of the Global class that have an activate function are tried.
        if (server.className != globalClass || server.activate == nullptr) continue;
        const auto served = moduleGlobals.find(server.name);
        // A name already served by another module keeps its server unless replacing is set. A name
        // the same module served is served again.
        if (served != moduleGlobals.end() && served->second != &module && !replacing) continue;
        GlobalServiceRecord record{server.name.c_str(), nullptr};
        // A failed activation or null data registers nothing, so any earlier answer for the name
        // stays.
        if (server.activate(1, globalFunc(), &record, nullptr) != activateOK) continue;
        if (record.data == nullptr) continue;
        globals.provide(server.name, record.data);
        moduleGlobals[server.name] = &module;
    }
}

void StandInHost::withdrawGlobalsOf(const Module& module) {
    for (auto served = moduleGlobals.begin(); served != moduleGlobals.end();) {
        if (served->second == &module) {
            globals.withdraw(served->first);
            // erase answers the next entry, which keeps the loop valid while removing.
            served = moduleGlobals.erase(served);
        } else {
            ++served;
        }
    }
}

void StandInHost::moduleLoaded(const Module& module) {
    // A newly loaded module is served only by the current host, not by the hosts below it.
    if (currentHost != nullptr) currentHost->serveGlobalsOf(module);
}

void StandInHost::moduleUnloading(const Module& module) {
    // Every host on the stack may hold the module's answers.
    for (StandInHost* host = currentHost; host != nullptr; host = host->previous) {
        host->withdrawGlobalsOf(module);
    }
    // Only the current host's envelopes are told of the unload.
    if (currentHost != nullptr) currentHost->envelopes.moduleUnloaded();
}
