/*
 * Runs the panel command: parsePanelRequest turns the arguments into a PanelRequest, and
 * runPanelSession plays a panel script against a module's server. The session parses the script
 * and scene first, then checks every output file against the others and the inputs before the host
 * is built. It makes the server's effect, loads any settings and activates the interface, during
 * which the module opens its panels and the script plays them. Afterwards it reports the first
 * opened panel, writes pictures and saved settings, and gathers every fault into one list that
 * decides the exit status.
 */
#include "host/panel_session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "host/command_options.h"
#include "host/effect.h"
#include "host/output_file.h"
#include "host/picture.h"
#include "host/scene.h"
#include "host/scene_services.h"
#include "host/stand_in_host.h"

// The whole text must be digits in base 10 within ±100000: "12x" and "" are refused, and out is
// left untouched on refusal.
bool wholeNumber(const char* text, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < -100000 || value > 100000) return false;
    out = static_cast<int>(value);
    return true;
}

std::string packageDirectory() {
    return VELA_PACKAGE_DIR;
}

// Answers an empty string on success, otherwise the message to show. An option given last, with no
// value after it, starts with '-' and so is refused as an unexpected argument.
std::string parsePanelRequest(const std::vector<std::string>& args, PanelRequest& request) {
    std::vector<std::string> positional;
    SingleValueOptions single(
        {"--settings", "--mode", "--scene", "--class", "--version", "-o", "--save", "--content"});
    const int count = static_cast<int>(args.size());
    for (int i = 0; i < count; ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < count;
        if (hasValue) {
            // --picture is not in the single-value list, so it may be given once per title.
            if (std::string fault = single.repeated(arg); !fault.empty()) return fault;
        }
        if (arg == "--settings" && hasValue) {
            request.settings = args[++i];
        } else if (arg == "--mode" && hasValue) {
            const std::string mode = args[++i];
            if (mode != "binary" && mode != "text") return "--mode expects binary or text";
            request.mode = mode == "text" ? streamText : streamBinary;
        } else if (arg == "--scene" && hasValue) {
            request.scene = args[++i];
        } else if (arg == "--class" && hasValue) {
            request.interfaceClass = args[++i];
        } else if (arg == "--version" && hasValue) {
            // wholeNumber bounds it to 100000; below 1 is refused as well.
            int version = 0;
            if (!wholeNumber(args[++i].c_str(), version) || version < 1)
                return "--version expects 1 or more";
            request.version = version;
        } else if (arg == "-o" && hasValue) {
            request.picture = args[++i];
        } else if (arg == "--picture" && hasValue) {
            // No panel's title holds a "=": the file's path may.
            const std::string titled = args[++i];
            // The split is at the first '=': "Night=a=b.png" gives the title "Night" and the file
            // "a=b.png". An empty title or file is refused.
            const std::size_t equals = titled.find('=');
            if (equals == std::string::npos || equals == 0 || equals + 1 == titled.size())
                return "--picture expects TITLE=FILE";
            request.titledPictures.emplace_back(titled.substr(0, equals),
                                                titled.substr(equals + 1));
        } else if (arg == "--save" && hasValue) {
            request.save = args[++i];
        } else if (arg == "--content" && hasValue) {
            request.content = args[++i];
        } else if (arg[0] != '-' && positional.size() < 3) {
            positional.push_back(arg);
        } else {
            return "unexpected argument " + arg;
        }
    }
    if (positional.size() < 3) return "expects MODULE SERVER SCRIPT";
    // Picture names are checked only after every argument is read, so a fault in a later argument
    // is reported first.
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

namespace {

// An interface the host knows, with the short name --class also accepts and the effect class its
// handler belongs to.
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
    // Only classes matching --class (all of them when it is empty) that the module serves for this
    // server count, and exactly one must. Otherwise every class served is listed for the message:
    // with pixelFilter and shader both served and no --class, it ends ": pick one with --class";
    // with --class shader but only pixelFilter served, it ends ", not by shader".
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
    // On a refusal the handler class is probed at versions 1 to 8, skipping the one asked for.
    // Asked for 3, with 1 and 2 accepted, the message gains "; try --version 1, --version 2".
    // Without a handler class served, or with no version taken, the original error is rethrown.
    try {
        return std::make_unique<Effect>(module, chosen.effect, server, version, server);
    } catch (const EffectError& refused) {
        const char* handlerClass = handlerClassOf(chosen.effect);
        if (module.find(handlerClass, server) == nullptr) throw;
        std::string taken;
        for (int offered = 1; offered <= 8; ++offered) {
            HandlerTable table{};
            // Each probe activates into a fresh, fully zeroed table.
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
    // --mode wins. Otherwise only a final ".txt" is text, case-sensitively: "a.TXT" is binary, and
    // so is "dir.txt/block", whose last dot gives ".txt/block".
    if (request.mode) return *request.mode;
    const std::size_t dot = file.find_last_of('.');
    return dot != std::string::npos && file.substr(dot) == ".txt" ? streamText : streamBinary;
}

// The first record in panels()'s order that opened at least once; null when none did.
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

}  // namespace

// Script and scene faults throw before anything is checked or run.
int runPanelSession(const PanelRequest& request, const PanelInspector& inspect) {
    PanelScript script = PanelScript::fromFile(request.script);
    std::optional<Scene> scene;
    if (!request.scene.empty()) scene = loadScene(request.scene);
    std::vector<NamedOutput> outputs;
    if (!request.picture.empty()) outputs.push_back({"-o " + request.picture, request.picture});
    if (!request.save.empty()) outputs.push_back({"--save " + request.save, request.save});
    for (const auto& [title, file] : request.titledPictures) {
        outputs.push_back({"--picture " + title + "=" + file, file});
    }
    // Each output carries its option in its label so that a clash names both options.
    refuseOneFileTwice(outputs);
    const std::vector<std::string> read = {request.script, request.scene, request.settings};
    if (!request.picture.empty()) checkOutput(request.picture, read, "picture");
    for (const auto& titled : request.titledPictures) checkOutput(titled.second, read, "picture");
    // Saving over the block it loaded is what a user does to keep a change.
    if (!request.save.empty()) {
        checkOutput(request.save, {request.script, request.scene}, "settings file");
    }

    // The script moves into the host, so its parts left are read from host.panels.script from here
    // on.
    StandInHost host;
    host.messages.echoTo(stdout);
    host.directories.content = request.content;
    host.images.echoTo(stderr);
    host.panels.script = std::move(script);
    host.panels.showPaintProgress(stderr);
    Module module(request.module);
    // What the command has read by the time it writes: the module and any image the module asked
    // for, beside the files it was given.
    const auto readBy = [&](bool withSettings) {
        std::vector<std::string> files = {request.script, request.scene, module.path()};
        if (withSettings) files.push_back(request.settings);
        files.insert(files.end(), host.images.filesRead().begin(), host.images.filesRead().end());
        return files;
    };
    const auto writePicture = [&](const std::string& file, const PanelRecord& panel) {
        refuseInputs(file, readBy(true), "picture");
        writePanelPicture(file, panel);
    };
    std::optional<SceneServices> sceneServices;
    if (scene) sceneServices.emplace(*scene, host.globals);

    const InterfaceClass& chosen = interfaceFor(module, request);
    // --version, or the class's own default: 3 for a pixelFilter.
    const int version = request.version.value_or(chosen.version);
    std::vector<std::string> faults;
    {
        offerNewestVersion(module, chosen.effect, request.server);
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
        // The module opens its panels during this call, and the script plays them.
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
            // Any nonzero result counts as OK.
            std::printf("%s: %s\n", opened->title.c_str(), opened->result != 0 ? "OK" : "Cancel");
            if (!request.picture.empty()) writePicture(request.picture, *opened);
            // Settings are saved only when the first panel closed with a nonzero result.
            if (!request.save.empty() && opened->result != 0) {
                refuseInputs(request.save, readBy(false), "settings file");
                if (!effect.save(request.save, modeOf(request, request.save))) {
                    faults.push_back(request.server + " has no settings block to save");
                }
            }
        }
    }
    // A title that was recorded but never opened is a fault, the same as one never seen.
    for (const auto& [title, file] : request.titledPictures) {
        const PanelRecord* titled = host.panels.titled(title);
        if (titled == nullptr || titled->opens == 0) {
            faults.push_back("no panel '" + title + "' opened, so none was drawn to " + file);
        } else {
            writePicture(file, *titled);
        }
    }
    // The inspector sees the panels before the faults are gathered.
    if (inspect) inspect(host.panels);
    if (host.panels.script.partsLeft() > 0) {
        faults.push_back("script: " + std::to_string(host.panels.script.partsLeft()) +
                         " of its parts were never played");
    }
    // Faults run in a fixed order: the session's own, then the panels', the envelopes' and the
    // globals' errors.
    for (const auto* errors :
         {&host.panels.errors(), &host.envelopes.errors(), &host.globals.errors()}) {
        faults.insert(faults.end(), errors->begin(), errors->end());
    }
    for (const std::string& fault : faults) {
        std::fprintf(stderr, "vela-host: error: %s\n", fault.c_str());
    }
    // 0 only with no fault and no error message from the module; otherwise 1.
    return faults.empty() && !host.messages.hasErrors() ? 0 : 1;
}
