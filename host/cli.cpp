// vela-host: the stand-in host on the command line.
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/console.h"
#include "host/effect.h"
#include "host/json_field.h"
#include "host/output_file.h"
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
    "                           the effects it names; several frames go to files named by their\n"
    "                           frame numbers, OUT_0001.png for frame 1 and so on\n"
    "  vela-host panel MODULE SERVER SCRIPT [--settings FILE] [--mode binary|text]\n"
    "                 [--scene FILE] [--class CLASS] [--version N] [-o PANEL.png] [--save FILE]\n"
    "                 [--picture TITLE=FILE ...]\n"
    "                           opens the server's panel on a new instance and plays the script\n"
    "                           in the user's place; after OK --save writes the instance's block;\n"
    "                           -o draws the outermost panel, --picture the panel of that title\n"
    "                           (one it opened too), each as it looked when it closed\n"
    "  vela-host --help         this text\n";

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

// Scenes number their frames within these limits too.
constexpr int frameLimit = 100000;

// Empty when the text is a frame number; otherwise what is wrong with it.
std::string frameNumber(const std::string& text, int& out) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || end != text.c_str() + text.size()) {
        return "'" + text + "' is not a whole number";
    }
    if (errno == ERANGE || value < -frameLimit || value > frameLimit) {
        return "frame " + text + " is beyond the frame limits, -" + std::to_string(frameLimit) +
               " to " + std::to_string(frameLimit);
    }
    out = static_cast<int>(value);
    return {};
}

// A range "A-B"; A may itself be negative ("-5-3"). Empty when it is one; otherwise what is
// wrong with it.
std::string frameRange(const std::string& text, int& first, int& last) {
    const std::size_t dash = text.find('-', 1);
    if (dash == std::string::npos) {
        return "--frames expects A-B, the first and the last frame (one frame is --frame N)";
    }
    for (const std::string& fault : {frameNumber(text.substr(0, dash), first),
                                     frameNumber(text.substr(dash + 1), last)}) {
        if (!fault.empty()) return "--frames " + text + ": " + fault;
    }
    if (first > last) return "--frames " + text + ": the first frame comes after the last";
    return {};
}

bool hasExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// A picture's name that names another format would hold a PNG under a false name.
std::string pictureNameFault(const std::string& option, const std::string& path) {
    if (!hasExtension(path)) return {};
    std::string extension = path.substr(path.find_last_of('.'));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".png") return {};
    return option + " " + path + ": pictures are written as PNG; name the file .png";
}

// Empty when the arguments make a request; otherwise what is wrong with them.
std::string parseRender(int argc, char** argv, RenderRequest& request) {
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "-o" && hasValue) {
            request.output = argv[++i];
        } else if (arg == "--frame" && hasValue && !request.framesGiven) {
            const std::string fault = frameNumber(argv[++i], request.first);
            if (!fault.empty()) return "--frame: " + fault;
            request.last = request.first;
            request.framesGiven = true;
        } else if (arg == "--frames" && hasValue && !request.framesGiven) {
            const std::string fault = frameRange(argv[++i], request.first, request.last);
            if (!fault.empty()) return fault;
            request.framesGiven = true;
        } else if (arg[0] != '-' && request.scene.empty()) {
            request.scene = arg;
        } else {
            return "unexpected argument " + arg;
        }
    }
    if (request.scene.empty()) return "no scene file given";
    if (request.output.empty()) return "no output file given (-o OUT.png)";
    return pictureNameFault("-o", request.output);
}

// OUT.png for one frame; for several, each is named by its frame number: OUT_0001.png.
std::string outputFor(const std::string& output, int frame, bool several) {
    if (!several) return output;
    char number[16];
    std::snprintf(number, sizeof number, "_%04d", frame);
    if (!hasExtension(output)) return output + number;
    const std::size_t dot = output.find_last_of('.');
    return output.substr(0, dot) + number + output.substr(dot);
}

// A file the command is to write, checked before the work that takes long: one it reads from
// is refused, and so is one that could not be written.
void checkOutput(const std::string& path, const std::vector<std::string>& inputs,
                 const char* what) {
    for (const std::string& input : inputs) {
        if (!input.empty() && sameFile(path, input)) {
            throw std::runtime_error(std::string("cannot write the ") + what + " " + path +
                                     ": it is " + input + ", which this command reads");
        }
    }
    checkWritable(path, what);
}

// Rows done and the time left, on stderr while a frame renders: one line redrawn on a terminal,
// a plain line now and then elsewhere. Frames that take under a second show nothing.
class RowProgress {
public:
    RowProgress(int rows, std::string frame)
        : rows(rows), frame(std::move(frame)), terminal(isTerminal(stderr)),
          start(Clock::now()), shown(start) {}
    ~RowProgress() {
        if (anyShown && terminal) std::fputc('\n', stderr);
    }

    void operator()(int done) {
        const Clock::time_point now = Clock::now();
        const double elapsed = seconds(now - start);
        const double sinceShown = seconds(now - shown);
        const bool due = anyShown ? sinceShown >= (terminal ? 0.25 : 10.0) : elapsed >= 1.0;
        // A terminal's line is brought to the end; a log needs no line for the last row.
        const bool last = done == rows;
        if (last ? !anyShown || !terminal : !due) return;
        const double left = done > 0 ? elapsed * (rows - done) / done : 0;
        std::fprintf(stderr, "%s%s%d of %d rows, %.0f s left%s", terminal ? "\r" : "",
                     frame.c_str(), done, rows, left, terminal ? "   " : "\n");
        std::fflush(stderr);
        shown = now;
        anyShown = true;
    }

private:
    using Clock = std::chrono::steady_clock;
    static double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

    int rows;
    std::string frame;
    bool terminal;
    Clock::time_point start, shown;
    bool anyShown = false;
};

bool hasErrors(const MessageLog& messages) {
    for (const MessageLog::Message& message : messages.messages()) {
        if (message.kind == "error") return true;
    }
    return false;
}

void printAll(const std::vector<std::string>& lines, std::size_t& shown, const char* kind) {
    for (; shown < lines.size(); ++shown) {
        std::fprintf(stderr, "vela-host: %s%s\n", kind, lines[shown].c_str());
    }
}

int render(const RenderRequest& request) {
    const Scene scene = loadScene(request.scene);
    const int first = request.framesGiven ? request.first : scene.firstFrame;
    const int last = request.framesGiven ? request.last : scene.lastFrame;
    const bool several = last > first;
    for (int frame = first; frame <= last; ++frame) {
        checkOutput(outputFor(request.output, frame, several), {request.scene}, "picture");
    }

    StandInHost host;
    host.messages.echoTo(stderr);
    Renderer renderer(scene, host);
    std::size_t notesShown = 0, warningsShown = 0, errorsShown = 0;
    printAll(renderer.log().notes, notesShown, "");
    printAll(renderer.log().warnings, warningsShown, "warning: ");
    for (int frame = first; frame <= last; ++frame) {
        if (several)
            std::fprintf(stderr, "frame %d (%d of %d)\n", frame, frame - first + 1,
                         last - first + 1);
        const FrameBuffers picture = [&] {
            RowProgress progress(scene.height, several ? "frame " + std::to_string(frame) + ": "
                                                       : std::string());
            renderer.reportRows(std::ref(progress));
            FrameBuffers rendered = renderer.renderFrame(frame);
            renderer.reportRows(nullptr);
            return rendered;
        }();
        printAll(renderer.log().warnings, warningsShown, "warning: ");
        printAll(renderer.log().errors, errorsShown, "error: ");
        writePng(outputFor(request.output, frame, several), picture);
    }
    printAll(renderer.log().warnings, warningsShown, "warning: ");
    return renderer.log().errors.empty() && !hasErrors(host.messages) ? 0 : 1;
}
// ---- panel -------------------------------------------------------------------------------------

struct PanelRequest {
    std::string module, server, script;
    std::string settings, scene, interfaceClass, picture, save;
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
        } else if (arg[0] != '-' && positional.size() < 3) {
            positional.push_back(arg);
        } else {
            return "unexpected argument " + arg;
        }
    }
    if (positional.size() < 3) return "expects MODULE SERVER SCRIPT";
    if (!request.picture.empty()) {
        if (std::string fault = pictureNameFault("-o", request.picture); !fault.empty()) return fault;
    }
    for (const auto& titled : request.titledPictures) {
        std::string fault = pictureNameFault("--picture", titled.second);
        if (!fault.empty()) return fault;
    }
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

// The handler of the interface's server, activated at the version given. Where it refuses
// that version, the message names the versions it takes, as far as a host would offer them.
std::unique_ptr<Effect> effectFor(const Module& module, const InterfaceClass& chosen,
                                  const std::string& server, int version) {
    try {
        return std::make_unique<Effect>(module, chosen.effect, server, version, server);
    } catch (const EffectError& refused) {
        const char* handlerClass = handlerClassOf(chosen.effect);
        if (module.find(handlerClass, server) == nullptr) throw;
        std::string taken;
        for (int offered = 1; offered <= 8; ++offered) {
            HandlerTable table{};
            std::memset(&table, 0, sizeof table);
            if (offered == version || module.activate(handlerClass, server, offered,
                                                      StandInHost::globalFunc(),
                                                      &table) != activateOK) {
                continue;
            }
            taken += (taken.empty() ? "" : ", ") + std::string("--version ") +
                     std::to_string(offered);
        }
        if (taken.empty()) throw;
        throw EffectError(std::string(refused.what()) + "; try " + taken);
    }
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
    const std::vector<std::string> read = {request.script, request.scene, request.settings};
    if (!request.picture.empty()) checkOutput(request.picture, read, "picture");
    for (const auto& titled : request.titledPictures) checkOutput(titled.second, read, "picture");
    // Saving over the block it loaded is what a user does to keep a change.
    if (!request.save.empty()) {
        checkOutput(request.save, {request.script, request.scene}, "settings file");
    }

    StandInHost host;
    host.messages.echoTo(stdout);
    host.panels.script = std::move(script);
    Module module(request.module);
    std::optional<SceneServices> sceneServices;
    if (scene) sceneServices.emplace(*scene, host.globals);

    const InterfaceClass& chosen = interfaceFor(module, request);
    const int version = request.version.value_or(chosen.version);
    std::vector<std::string> faults;
    {
        const std::unique_ptr<Effect> made = effectFor(module, chosen, request.server, version);
        Effect& effect = *made;
        if (!request.settings.empty()) {
            // What the envelope loader refused is an error below, with the rest of its faults.
            const std::size_t envelopeErrors = host.envelopes.errors().size();
            const std::vector<std::string> warnings =
                effect.load(request.settings, modeOf(request, request.settings));
            const std::size_t refused = host.envelopes.errors().size() - envelopeErrors;
            for (std::size_t i = 0; i + refused < warnings.size(); ++i) {
                std::fprintf(stderr, "vela-host: warning: %s\n", warnings[i].c_str());
            }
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
    return faults.empty() && !hasErrors(host.messages) ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
            std::fputs(usage, stdout);
            return 0;
        }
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
