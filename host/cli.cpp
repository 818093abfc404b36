// vela-host: the stand-in host on the command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/effect.h"
#include "host/json_field.h"
#include "host/panel_session.h"
#include "host/picture.h"
#include "host/renderer.h"
#include "host/scene.h"
#include "host/scene_services.h"
#include "host/stand_in_host.h"

namespace {
constexpr char usage[] =
    "usage:\n"
    "  vela-host list MODULE    the module's descriptor words and its servers, in order\n"
    "  vela-host render SCENE -o OUT.png [--frame N | --frames A-B]\n"
    "                           renders the scene's frames (all of them unless told) through\n"
    "                           the effects it names; several frames go to OUT_0001.png, ...\n"
    "  vela-host panel MODULE SERVER SCRIPT [--settings FILE] [--mode binary|text]\n"
    "                 [--scene FILE] [--class CLASS] [--version N] [-o PANEL.png] [--save FILE]\n"
    "                 [--picture TITLE=FILE ...] [--content DIR]\n"
    "                           opens the server's panel on a new instance and plays the script\n"
    "                           in the user's place; after OK --save writes the instance's block;\n"
    "                           -o draws the outermost panel, --picture the panel of that title\n"
    "                           (one it opened too), each as it looked when it closed; Help\n"
    "                           finds its pages under --content (dist/VelaTools-1.0 unless told)\n";

int listModule(const std::string& name) {
    StandInHost host;
    Module module(name);
    const ModuleDescriptor& words = module.descriptor();
    std::printf("%s\n", module.path().c_str());
    std::printf("sync 0x%08X version %u machine 0x%X\n", static_cast<unsigned>(words.sync),
                static_cast<unsigned>(words.version), static_cast<unsigned>(words.machine));
    for (const ServerEntry& server : module.servers()) {
        std::printf("%-22s %s\n", server.className.c_str(), server.name.c_str());
    }
    return 0;
}

// ---- render ------------------------------------------------------------------------------------

struct RenderRequest {
    std::string scene;
    std::string output;
    bool framesGiven = false;
    int first = 0, last = 0;
};

// A range "A-B"; A may itself be negative ("-5-3").
bool frameRange(const std::string& text, int& first, int& last) {
    const std::size_t dash = text.find('-', 1);
    if (dash == std::string::npos) return false;
    return wholeNumber(text.substr(0, dash).c_str(), first) &&
           wholeNumber(text.substr(dash + 1).c_str(), last) && first <= last;
}

// Empty when the arguments make a request; otherwise what is wrong with them.
std::string parseRender(int argc, char** argv, RenderRequest& request) {
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "-o" && hasValue) {
            request.output = argv[++i];
        } else if (arg == "--frame" && hasValue && !request.framesGiven) {
            if (!wholeNumber(argv[++i], request.first)) return "--frame expects a frame number";
            request.last = request.first;
            request.framesGiven = true;
        } else if (arg == "--frames" && hasValue && !request.framesGiven) {
            if (!frameRange(argv[++i], request.first, request.last)) {
                return "--frames expects A-B with A not after B";
            }
            request.framesGiven = true;
        } else if (arg[0] != '-' && request.scene.empty()) {
            request.scene = arg;
        } else {
            return "unexpected argument " + arg;
        }
    }
    if (request.scene.empty()) return "no scene file given";
    if (request.output.empty()) return "no output file given (-o OUT.png)";
    return {};
}

// OUT.png for one frame; OUT_0001.png and on for several.
std::string outputFor(const std::string& output, int frame, bool several) {
    if (!several) return output;
    const std::size_t dot = output.find_last_of('.');
    const std::size_t slash = output.find_last_of("/\\");
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    char number[16];
    std::snprintf(number, sizeof number, "_%04d", frame);
    return hasExtension ? output.substr(0, dot) + number + output.substr(dot) : output + number;
}

int render(const RenderRequest& request) {
    const Scene scene = loadScene(request.scene);
    const int first = request.framesGiven ? request.first : scene.firstFrame;
    const int last = request.framesGiven ? request.last : scene.lastFrame;
    const bool several = last > first;

    StandInHost host;
    host.messages.echoTo(stderr);
    host.images.echoTo(stderr);
    Renderer renderer(scene, host);
    for (const std::string& note : renderer.log().notes) {
        std::fprintf(stderr, "vela-host: %s\n", note.c_str());
    }
    std::size_t errorsShown = 0;
    for (int frame = first; frame <= last; ++frame) {
        if (several)
            std::fprintf(stderr, "frame %d (%d of %d)\n", frame, frame - first + 1,
                         last - first + 1);
        const FrameBuffers picture = renderer.renderFrame(frame);
        const auto& errors = renderer.log().errors;
        for (; errorsShown < errors.size(); ++errorsShown) {
            std::fprintf(stderr, "vela-host: error: %s\n", errors[errorsShown].c_str());
        }
        writePng(outputFor(request.output, frame, several), picture);
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::strcmp(argv[1], "list") == 0) return listModule(argv[2]);
        if (argc >= 2 && std::strcmp(argv[1], "render") == 0) {
            RenderRequest request;
            const std::string fault = parseRender(argc, argv, request);
            if (fault.empty()) return render(request);
            std::fprintf(stderr, "vela-host render: %s\n", fault.c_str());
        }
        if (argc >= 2 && std::strcmp(argv[1], "panel") == 0) {
            PanelRequest request;
            const std::string fault =
                parsePanelRequest(std::vector<std::string>(argv + 2, argv + argc), request);
            if (fault.empty()) return runPanelSession(request);
            std::fprintf(stderr, "vela-host panel: %s\n", fault.c_str());
        }
        std::fputs(usage, stderr);
        return 2;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "vela-host: %s\n", failure.what());
        return 1;
    }
}
