// The stand-in host: the globals it serves and the modules it has loaded. The functions it hands
// to modules take no context, so one host is current at a time and they reach it here.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/envelopes.h"
#include "host/globals.h"
#include "host/images.h"
#include "host/loader.h"
#include "host/panels.h"

class StandInHost {
public:
    StandInHost();
    ~StandInHost();
    StandInHost(const StandInHost&) = delete;
    StandInHost& operator=(const StandInHost&) = delete;

    // The host that the modules' calls reach; there is always one while a module runs.
    static StandInHost& current();

    // The GlobalFunc handed to every activation.
    static GlobalFunc* globalFunc();

    GlobalRegistry globals;
    MessageLog messages;
    // "Directory Info": the content directory, or none.
    DirectoryInfo directories;
    // "EnvelopeHandler". A module's envelope still alive when a module unloads is an error.
    EnvelopeHandler envelopes;
    // "LW Image List". Entries a module loaded and never cleared are reported when the host ends.
    ImageList images;
    // "LWPanelServices": panels, their controls and pictures, played by a panel script.
    PanelServices panels;

    // Globals that modules serve ("VelaTools_Services"): each name is answered by the Global
    // server of the first loaded module that answers it, for as long as that module stays
    // loaded, unless a scene or test names another module to serve it.
    void serveGlobalsOf(const Module& module, bool replacing = false);
    // The module is going: the names it served are answered by nobody.
    void withdrawGlobalsOf(const Module& module);
    // The loader's calls, made whether or not a host is running.
    static void moduleLoaded(const Module& module);
    static void moduleUnloading(const Module& module);

private:
    StandInHost* previous = nullptr;
    std::map<std::string, const Module*> moduleGlobals;
};
