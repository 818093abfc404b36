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

bool wholeNumber(const char* text, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < -100000 || value > 100000) return false;
    out = static_cast<int>(value);
    return true;
}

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
// ---- panel -------------------------------------------------------------------------------------

struct PanelRequest {
    std::string module, server, script;
    std::string settings, scene, interfaceClass, picture, save;
    // "Directory Info"'s content directory, where Help finds the pages: the package's folder
    // that scripts/package lays out, unless the user names another.
    std::string content = VELA_PACKAGE_DIR;
    std::optional<StreamMode> mode;
    std::optional<int> version;
    std::vector<std::pair<std::string, std::string>> titledPictures;  // title, file
};

std::string parsePanel(int argc, char** argv, PanelRequest& request) {
    std::vector<std::string> positional;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--settings" && hasValue) {
            request.settings = argv[++i];
        } else if (arg == "--mode" && hasValue) {
            const std::string mode = argv[++i];
            if (mode != "binary" && mode != "text") return "--mode expects binary or text";
            request.mode = mode == "text" ? streamText : streamBinary;
        } else if (arg == "--scene" && hasValue) {
            request.scene = argv[++i];
        } else if (arg == "--class" && hasValue) {
            request.interfaceClass = argv[++i];
        } else if (arg == "--version" && hasValue) {
            int version = 0;
            if (!wholeNumber(argv[++i], version) || version < 1)
                return "--version expects 1 or more";
            request.version = version;
        } else if (arg == "-o" && hasValue) {
            request.picture = argv[++i];
        } else if (arg == "--picture" && hasValue) {
            const std::string titled = argv[++i];
            const std::size_t equals = titled.rfind('=');
            if (equals == std::string::npos || equals == 0 || equals + 1 == titled.size())
                return "--picture expects TITLE=FILE";
            request.titledPictures.emplace_back(titled.substr(0, equals),
                                                titled.substr(equals + 1));
        } else if (arg == "--save" && hasValue) {
            request.save = argv[++i];
        } else if (arg == "--content" && hasValue) {
            request.content = argv[++i];
        } else if (arg[0] != '-' && positional.size() < 3) {
            positional.push_back(arg);
        } else {
            return "unexpected argument " + arg;
        }
    }
    if (positional.size() < 3) return "expects MODULE SERVER SCRIPT";
    request.module = positional[0];
    request.server = positional[1];
    request.script = positional[2];
    return {};
}

struct InterfaceClass {
    const char* interfaceName;
    const char* shortName;
    EffectClass effect;
    int version;  // what this host offers the class unless told
};

const InterfaceClass interfaceClasses[] = {
    {imageFilterInterfaceClass, "imageFilter", EffectClass::imageFilter, 2},
    {pixelFilterInterfaceClass, "pixelFilter", EffectClass::pixelFilter, 3},
    {shaderInterfaceClass, "shader", EffectClass::shader, 2},
    {displacementInterfaceClass, "displacement", EffectClass::displacement, 2},
};

// The interface the request means: the one the module serves under that name, or the one
// --class picks where it serves two.
const InterfaceClass& interfaceFor(const Module& module, const PanelRequest& request) {
    std::vector<const InterfaceClass*> served;
    for (const InterfaceClass& candidate : interfaceClasses) {
        const bool named = request.interfaceClass.empty() ||
                           request.interfaceClass == candidate.interfaceName ||
                           request.interfaceClass == candidate.shortName;
        if (named && module.find(candidate.interfaceName, request.server) != nullptr) {
            served.push_back(&candidate);
        }
    }
    if (served.size() == 1) return *served.front();
    std::string names;
    for (const InterfaceClass& candidate : interfaceClasses) {
        if (module.find(candidate.interfaceName, request.server) == nullptr) continue;
        names += (names.empty() ? "" : ", ") + std::string(candidate.interfaceName);
    }
    if (names.empty())
        throw std::runtime_error(module.path() + " serves no panel " + request.server);
    throw std::runtime_error(
        request.server + " is served by " + names +
        (served.empty() ? ", not by " + request.interfaceClass : ": pick one with --class"));
}

// Text blocks are kept in .txt files, binary ones in any other, unless --mode says.
StreamMode modeOf(const PanelRequest& request, const std::string& file) {
    if (request.mode) return *request.mode;
    const std::size_t dot = file.find_last_of('.');
    return dot != std::string::npos && file.substr(dot) == ".txt" ? streamText : streamBinary;
}

const PanelRecord* firstOpened(const PanelServices& panels) {
    for (const PanelRecord* panel : panels.panels()) {
        if (panel->opens > 0) return panel;
    }
    return nullptr;
}

// As the panel looked when it closed; one still open as it looks now.
void writePanelPicture(const std::string& file, const PanelRecord& panel) {
    writePng(file, (panel.isOpen ? panel.picture : panel.closed).framed(panel.title));
}

int panel(const PanelRequest& request) {
    PanelScript script = PanelScript::fromFile(request.script);
    std::optional<Scene> scene;
    if (!request.scene.empty()) scene = loadScene(request.scene);

    StandInHost host;
    host.messages.echoTo(stdout);
    host.directories.content = request.content;
    host.panels.script = std::move(script);
    Module module(request.module);
    std::optional<SceneServices> sceneServices;
    if (scene) sceneServices.emplace(*scene, host.globals);

    const InterfaceClass& chosen = interfaceFor(module, request);
    const int version = request.version.value_or(chosen.version);
    std::vector<std::string> faults;
    {
        offerNewestVersion(module, chosen.effect, request.server);
        Effect effect(module, chosen.effect, request.server, version, request.server);
        if (!request.settings.empty()) {
            effect.load(request.settings, modeOf(request, request.settings));
        }
        const int answer = module.activate(chosen.interfaceName, request.server, version,
                                           StandInHost::globalFunc(), effect.instance());
        if (answer != activateOK) {
            faults.push_back(std::string(chosen.interfaceName) + " " + request.server +
                             " answered " + std::to_string(answer));
        }
        const PanelRecord* opened = firstOpened(host.panels);
        if (opened == nullptr) {
            faults.push_back("no panel opened");
        } else {
            std::printf("%s: %s\n", opened->title.c_str(), opened->result != 0 ? "OK" : "Cancel");
            if (!request.picture.empty()) writePanelPicture(request.picture, *opened);
            if (!request.save.empty() && opened->result != 0 &&
                !effect.save(request.save, modeOf(request, request.save))) {
                faults.push_back(request.server + " has no settings block to save");
            }
        }
    }
    for (const auto& [title, file] : request.titledPictures) {
        const PanelRecord* titled = host.panels.titled(title);
        if (titled == nullptr || titled->opens == 0) {
            faults.push_back("no panel '" + title + "' opened, so none was drawn to " + file);
        } else {
            writePanelPicture(file, *titled);
        }
    }
    if (host.panels.script.partsLeft() > 0) {
        faults.push_back("script: " + std::to_string(host.panels.script.partsLeft()) +
                         " of its parts were never played");
    }
    for (const auto* errors :
         {&host.panels.errors(), &host.envelopes.errors(), &host.globals.errors()}) {
        faults.insert(faults.end(), errors->begin(), errors->end());
    }
    for (const std::string& fault : faults) {
        std::fprintf(stderr, "vela-host: error: %s\n", fault.c_str());
    }
    return faults.empty() ? 0 : 1;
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
            const std::string fault = parsePanel(argc, argv, request);
            if (fault.empty()) return panel(request);
            std::fprintf(stderr, "vela-host panel: %s\n", fault.c_str());
        }
        std::fputs(usage, stderr);
        return 2;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "vela-host: %s\n", failure.what());
        return 1;
    }
}
