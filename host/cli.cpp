// vela-host: the stand-in host on the command line.
#include <cctype>
#include <cerrno>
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

#include "host/command_options.h"
#include "host/effect.h"
#include "host/json_field.h"
#include "host/output_file.h"
#include "host/output_platform.h"
#include "host/panel_session.h"
#include "host/picture.h"
#include "host/progress.h"
#include "host/renderer.h"
#include "host/scene.h"
#include "host/scene_services.h"
#include "host/stand_in_host.h"

namespace {
// Printed to stdout for --help or -h; printed to stderr, with exit status 2, whenever the
// arguments match no command or a command's own parse fails.
constexpr char usage[] =
    "usage:\n"
    "  vela-host list MODULE    the module's descriptor words and its servers, in order\n"
    "  vela-host render SCENE -o OUT.png [--frame N | --frames A-B] [--size WxH]\n"
    "                           renders the scene's frames (all of them unless told) through\n"
    "                           the effects it names; several frames go to files named by their\n"
    "                           frame numbers, OUT_0001.png for frame 1 and so on; --size renders\n"
    "                           the same view at W x H pixels in place of the scene's frame size\n"
    "  vela-host panel MODULE SERVER SCRIPT [--settings FILE] [--mode binary|text]\n"
    "                 [--scene FILE] [--class CLASS] [--version N] [-o PANEL.png] [--save FILE]\n"
    "                 [--picture TITLE=FILE ...] [--content DIR]\n"
    "                           opens the server's panel on a new instance and plays the script\n"
    "                           in the user's place; after OK --save writes the instance's block;\n"
    "                           -o draws the outermost panel, --picture the panel of that title\n"
    "                           (one it opened too), each as it looked when it closed; Help\n"
    "                           finds its pages under --content (dist/VelaTools-1.0 unless told);\n"
    "                           a TITLE ends at its first =, so FILE may hold more\n"
    "  vela-host --help         this text\n";

// Opens the module, then prints its path, the descriptor's sync and machine words in hex and its
// version in decimal, and one line per server with the class name padded to 22 columns.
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
    // When false, first and last stay at 0 and render uses the scene's firstFrame and lastFrame;
    // --frame and --frames both set it, so whichever of them comes second is refused.
    bool framesGiven = false;
    int first = 0, last = 0;
    int width = 0, height = 0;  // 0: the scene's own
};

// Scenes number their frames within these limits too.
constexpr int frameLimit = 100000;

// Empty when the text is a frame number; otherwise what is wrong with it.
std::string frameNumber(const std::string& text, int& out) {
    // errno is cleared first so that a later ERANGE can only come from this strtoll. The end
    // pointer must reach the end of the text, so '12a' and an empty text are refused, while
    // '200000' parses but then fails the limit check.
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
    // The cast cannot overflow, because the value was just held within plus or minus frameLimit.
    out = static_cast<int>(value);
    return {};
}

// A range "A-B"; A may itself be negative ("-5-3"). Empty when it is one; otherwise what is
// wrong with it.
std::string frameRange(const std::string& text, int& first, int& last) {
    // The search starts at 1 so that a leading minus belongs to A: '-5-3' splits at index 2 into
    // -5 and 3, while '-5' alone finds no dash and is refused.
    const std::size_t dash = text.find('-', 1);
    if (dash == std::string::npos) {
        return "--frames expects A-B, the first and the last frame (one frame is --frame N)";
    }
    // Both halves are parsed before either fault is looked at, and the first fault wins; '5--3'
    // gives 5 and -3, then fails the order check below.
    for (const std::string& fault : {frameNumber(text.substr(0, dash), first),
                                     frameNumber(text.substr(dash + 1), last)}) {
        if (!fault.empty()) return "--frames " + text + ": " + fault;
    }
    if (first > last) return "--frames " + text + ": the first frame comes after the last";
    return {};
}

// "WxH", each within the frame sizes a scene may give. Empty when it is one; otherwise what is
// wrong with it.
std::string frameSize(const std::string& text, int& width, int& height) {
    // The text splits at its first x, so a second x leaves a non-digit in the height and
    // '640x480x2' is refused.
    const std::size_t x = text.find('x');
    const auto side = [&](const std::string& digits, int& out) {
        // At most five digits keeps std::stoi within int, so it cannot throw out of range; a sign
        // or a space fails the digit check.
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        out = std::stoi(digits);
        return out >= 1 && out <= maxFrameSide;
    };
    if (x == std::string::npos || !side(text.substr(0, x), width) ||
        !side(text.substr(x + 1), height)) {
        return "--size " + text + ": expected WxH, each a whole number from 1 to " +
               std::to_string(maxFrameSide);
    }
    return {};
}

// Empty when the arguments make a request; otherwise what is wrong with them.
std::string parseRender(int argc, char** argv, RenderRequest& request) {
    SingleValueOptions single({"-o", "--frame", "--frames", "--size"});
    // Arguments start at 2, past the program name and 'render'. An option with no value after it
    // matches no value branch and ends as 'unexpected argument'.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (hasValue) {
            // Only an option that has a value is checked for repeats, so '-o a -o b' is refused
            // here, before the second value is read.
            if (std::string fault = single.repeated(arg); !fault.empty()) return fault;
        }
        // This comes before the --frame and --frames branches, so '--frame 3 --frames 1-5' is
        // refused instead of overwriting first and last.
        if ((arg == "--frame" || arg == "--frames") && hasValue && request.framesGiven) {
            return "--frame and --frames are both given; give one of them";
        } else if (arg == "-o" && hasValue) {
            request.output = argv[++i];
        } else if (arg == "--frame" && hasValue) {
            const std::string fault = frameNumber(argv[++i], request.first);
            if (!fault.empty()) return "--frame: " + fault;
            // One frame is the range N-N.
            request.last = request.first;
            request.framesGiven = true;
        } else if (arg == "--frames" && hasValue) {
            const std::string fault = frameRange(argv[++i], request.first, request.last);
            if (!fault.empty()) return fault;
            request.framesGiven = true;
        } else if (arg == "--size" && hasValue) {
            const std::string fault = frameSize(argv[++i], request.width, request.height);
            if (!fault.empty()) return fault;
        } else if (arg[0] != '-' && request.scene.empty()) {
            request.scene = arg;
        } else {
            return "unexpected argument " + arg;
        }
    }
    if (request.scene.empty()) return "no scene file given";
    if (request.output.empty()) return "no output file given (-o OUT.png)";
    // With both names present, the result is whatever pictureNameFault finds in the -o name, and
    // empty when it finds nothing.
    return pictureNameFault("-o", request.output);
}

// OUT.png for one frame; for several, each is named by its frame number: OUT_0001.png.
std::string outputFor(const std::string& output, int frame, bool several) {
    // With one frame the name is used as given. With several, '_%04d' goes in before the last dot:
    // frame 3 of 'out.png' becomes 'out_0003.png', and of 'out' becomes 'out_0003'. Within
    // frameLimit the 16-byte buffer holds any frame number.
    if (!several) return output;
    char number[16];
    std::snprintf(number, sizeof number, "_%04d", frame);
    if (!hasExtension(output)) return output + number;
    const std::size_t dot = output.find_last_of('.');
    return output.substr(0, dot) + number + output.substr(dot);
}

// shown is a cursor the caller keeps between calls, so each call prints only the lines logged
// since the previous one and never a line twice.
void printAll(const std::vector<std::string>& lines, std::size_t& shown, const char* kind) {
    for (; shown < lines.size(); ++shown) {
        std::fprintf(stderr, "vela-host: %s%s\n", kind, lines[shown].c_str());
    }
}

int render(const RenderRequest& request) {
    Scene scene = loadScene(request.scene);
    // frameSize sets both sides together, each to at least 1, so a positive width means --size was
    // given and the height is valid too.
    if (request.width > 0) {
        scene.width = request.width;
        scene.height = request.height;
    }
    const int first = request.framesGiven ? request.first : scene.firstFrame;
    const int last = request.framesGiven ? request.last : scene.lastFrame;
    // A single frame, from --frame or from a scene of one frame, is written to the output name
    // unchanged.
    const bool several = last > first;
    const std::vector<std::string> named = scene.filesNamed();
    if (several) {
        // Apart by their names, two frames' files can still be one through a link.
        std::vector<NamedOutput> frames;
        // Every frame's file is listed with a label that names its frame and its file.
        for (int frame = first; frame <= last; ++frame) {
            const std::string file = outputFor(request.output, frame, several);
            frames.push_back({"frame " + std::to_string(frame) + " (" + file + ")", file});
        }
        refuseOneFileTwice(frames);
    }
    for (int frame = first; frame <= last; ++frame) {
        // Every output is passed to checkOutput along with the files the scene names, before the
        // host and renderer are set up.
        checkOutput(outputFor(request.output, frame, several), named, "picture");
    }

    StandInHost host;
    // Host messages and image reports go to stderr as they arrive; the renderer's own log is
    // printed separately through printAll.
    host.messages.echoTo(stderr);
    host.images.echoTo(stderr);
    Renderer renderer(scene, host);
    // Modules ask for images as they load and as they render: each picture is compared with what
    // has been read so far, once set up and again just before it is written.
    const std::vector<std::string> setUpRead = renderer.filesRead();
    for (int frame = first; frame <= last; ++frame) {
        refuseInputs(outputFor(request.output, frame, several), setUpRead, "picture");
    }
    // Notes are printed once, after setup. Warnings are printed after setup, after each frame and
    // once at the end. Errors are printed after each frame.
    std::size_t notesShown = 0, warningsShown = 0, errorsShown = 0;
    printAll(renderer.log().notes, notesShown, "");
    printAll(renderer.log().warnings, warningsShown, "warning: ");
    for (int frame = first; frame <= last; ++frame) {
        // For frames 3 to 5, the middle frame prints 'frame 4 (2 of 3)'.
        if (several)
            std::fprintf(stderr, "frame %d (%d of %d)\n", frame, frame - first + 1,
                         last - first + 1);
        // The lambda limits the progress display to one frame's render: reportPixels gets it by
        // reference and is reset with nullptr before the lambda returns and progress is destroyed.
        const FrameBuffers picture = [&] {
            WorkProgress progress(
                scene.width * scene.height, "pixels",
                several ? "frame " + std::to_string(frame) + ": " : std::string());
            progress.countSteps("rays");
            renderer.reportPixels(std::ref(progress));
            FrameBuffers rendered = renderer.renderFrame(frame);
            renderer.reportPixels(nullptr);
            return rendered;
        }();
        printAll(renderer.log().warnings, warningsShown, "warning: ");
        printAll(renderer.log().errors, errorsShown, "error: ");
        const std::string output = outputFor(request.output, frame, several);
        // filesRead is fetched again after the frame, because the render may have read images that
        // setup did not.
        refuseInputs(output, renderer.filesRead(), "picture");
        writePng(output, picture);
    }
    printAll(renderer.log().warnings, warningsShown, "warning: ");
    // Status 1 when the renderer logged any error or the host's messages hold one, even though
    // every frame was written.
    return renderer.log().errors.empty() && !host.messages.hasErrors() ? 0 : 1;
}
}  // namespace

namespace {
int runCommand(int argc, char** argv) {
    // An exception from any command is printed with the program's prefix and gives status 1.
    try {
        // --help and -h count only as the sole argument.
        if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
            std::fputs(usage, stdout);
            return 0;
        }
        // list takes exactly one module name; any other count falls through to the usage text.
        if (argc == 3 && std::strcmp(argv[1], "list") == 0) return listModule(argv[2]);
        if (argc >= 2 && std::strcmp(argv[1], "render") == 0) {
            RenderRequest request;
            const std::string fault = parseRender(argc, argv, request);
            if (fault.empty()) return render(request);
            // After a parse fault the remaining checks fail as well, so the usage text follows the
            // fault and the status is 2.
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

// What a command prints (a listing, the panel's close, a page Help would open) is a result too:
// with a broken pipe no longer ending the program, a listing its reader never got must not exit
// as a success.
int withStandardOutputWritten(int status) {
    // errno is cleared so that a reason left behind by an unrelated earlier call is not printed.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    std::fprintf(stderr, "vela-host: error: cannot write the standard output: %s\n",
                 writeFailureReason(errno).c_str());
    // A command's own failure status is kept; only a success becomes 1.
    return status != 0 ? status : 1;
}
}  // namespace

int main(int argc, char** argv) {
    // Both set-ups run before the command, so they are in place for all of it.
    removeTemporariesOnInterrupt();
    takeWriteSignalsAsFailures();
    return withStandardOutputWritten(runCommand(argc, argv));
}
