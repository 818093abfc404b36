// One panel session as `vela-host panel` runs it: a module's interface opened on a new instance of
// the server, its settings loaded first when given, the script playing the user; the pictures
// asked for are written, and every fault is reported on stderr.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/panels.h"
#include "library/host_interface.h"

// The folder scripts/package lays the package out in.
std::string packageDirectory();

struct PanelRequest {
    std::string module, server, script;
    std::string settings, scene, interfaceClass, picture, save;
    // "Directory Info"'s content directory, where Help finds the pages: the package's folder
    // that scripts/package lays out, unless the user names another.
    std::string content = packageDirectory();
    std::optional<StreamMode> mode;
    std::optional<int> version;
    std::vector<std::pair<std::string, std::string>> titledPictures;  // title, file
};

// Reads the command's arguments after "panel"; the fault, or empty when they make a request.
std::string parsePanelRequest(const std::vector<std::string>& args, PanelRequest& request);

// Sees the host's panels once the session has run, before the host goes.
using PanelInspector = std::function<void(const PanelServices&)>;

// Runs the session; answers the command's exit status, 0 when nothing went wrong.
int runPanelSession(const PanelRequest& request, const PanelInspector& inspect = {});

// A whole number argument within +-100000.
bool wholeNumber(const char* text, int& out);
