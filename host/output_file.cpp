#include "host/output_file.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <system_error>

#include "host/output_platform.h"

namespace fs = std::filesystem;

namespace {
// An interrupt's handler may run at any moment of a write: it reads only this fixed buffer, and
// only once the flag says it holds a whole path.
char pendingPath[8192];
std::atomic<bool> pending{false};
}  // namespace

void setPendingTemporary(const char* path) {
    pending.store(false);
    if (path == nullptr || std::strlen(path) >= sizeof pendingPath) return;
    std::strcpy(pendingPath, path);
    pending.store(true);
}

const char* pendingTemporary() {
    return pending.load() ? pendingPath : nullptr;
}

std::string writeFailureReason(int error) {
    if (error == EPIPE) return "the reader closed the pipe";
    return error != 0 ? std::strerror(error) : "the write was cut short";
}

namespace {
[[noreturn]] void fail(const char* what, const std::string& path, const std::string& reason) {
    throw std::runtime_error(std::string("cannot write the ") + what + " " + path + ": " + reason);
}

// Where a path's bytes go.
struct Target {
    fs::path path;
    // Written where it is, not replaced: a device or pipe (/dev/full replaced by a plain file
    // would be a device lost, not a failure reported), or a link that cannot be followed by name.
    bool inPlace = false;
    std::string fault;  // why it leads nowhere; empty when it leads somewhere
};

// A symbolic link is written through, as opening it would, not replaced by a file: one whose
// target is missing too, which the write then makes. A link that the system follows elsewhere
// than its text says is opened as it is: /dev/stdout into a pipe ends at a descriptor's link
// that reads "pipe:[N]", no path at all.
Target resolved(const std::string& path) {
    fs::path target(path);
    std::error_code failed;
    for (int links = 0; fs::is_symlink(fs::symlink_status(target, failed)); ++links) {
        if (links == 40) return {target, false, std::strerror(ELOOP)};
        const fs::path text = fs::read_symlink(target, failed);
        if (failed) return {target, false, failed.message()};
        const fs::path next = text.is_absolute() ? text : target.parent_path() / text;
        if (fs::exists(fs::status(target, failed)) && !sameFile(target.string(), next.string())) {
            return {target, true, {}};
        }
        target = next;
    }
    const fs::file_status status = fs::status(target, failed);
    return {target, fs::exists(status) && !fs::is_regular_file(status), {}};
}

Target targetOf(const std::string& path, const char* what) {
    Target target = resolved(path);
    if (!target.fault.empty()) fail(what, path, target.fault);
    return target;
}

fs::path folderOf(const fs::path& target) {
    const fs::path folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// What two outputs that write one file share. A file written in place is the file itself; one
// that is replaced is its name in its folder, so two hard links are two outputs, each replaced
// on its own, and a name not there yet is one output however it is spelled.
std::string outputIdentity(const std::string& path) {
    const Target target = resolved(path);
    if (!target.fault.empty()) return "fault " + path;  // refused when it is checked
    if (target.inPlace) {
        std::string file = fileIdentity(target.path.string());
        if (!file.empty()) return file;
    }
    const fs::path folder = folderOf(target.path);
    std::string place = fileIdentity(folder.string());
    if (place.empty()) {
        std::error_code failed;
        place = "name " + fs::absolute(folder, failed).lexically_normal().string();
    }
    return place + "/" + comparedName(target.path.filename().string());
}

// A new file beside the target, in the same folder so the rename never crosses a file system,
// kept for an interrupt to remove until it is renamed or removed.
class Temporary {
public:
    explicit Temporary(const fs::path& target) {
        const std::string base = baseFor(target);
        std::random_device seed;
        for (int attempt = 0; attempt < 16 && file == nullptr; ++attempt) {
            char suffix[suffixLength + 1];
            std::snprintf(suffix, sizeof suffix, ".%08x.partial", static_cast<unsigned>(seed()));
            path = target.parent_path() / (base + suffix);
            // Named before it exists: an interrupt between the open and the naming would leave it.
            setPendingTemporary(path.string().c_str());
            file = createNewFile(path.string());
            created = file != nullptr;
            if (!created) setPendingTemporary(nullptr);
            if (!created && errno != EEXIST) return;
        }
    }
    ~Temporary() {
        if (file != nullptr) std::fclose(file);
        if (created && !kept) {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
        setPendingTemporary(nullptr);
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    // Null, with errno set, when no file could be made.
    std::FILE* stream() const { return file; }
    // The stream is closed by the caller from now on.
    void released() { file = nullptr; }
    // Renamed over the target; the error, if it was not.
    std::error_code renameTo(const fs::path& target) {
        std::error_code renamed;
        fs::rename(path, target, renamed);
        kept = !renamed;
        return renamed;
    }

private:
    static constexpr std::size_t suffixLength = 17;  // ".%08x.partial"

    // The target's name, cut where the suffix would take it past the longest name the folder
    // allows, and never within a character of UTF-8; the suffix's random part keeps it apart.
    static std::string baseFor(const fs::path& target) {
        std::string base = target.filename().string();
        const std::size_t room = longestName(folderOf(target).string());
        if (base.size() + suffixLength <= room || room < suffixLength) return base;
        std::size_t cut = room - suffixLength;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
        base.resize(cut);
        return base;
    }

    fs::path path;
    std::FILE* file = nullptr;
    bool created = false;  // a name taken by another file is never removed
    bool kept = false;
};

// A folder in the way, no folder to write in, or a file there that may not be written. Nothing
// is opened: a pipe's reader would take the close for the end of the stream.
void checkTarget(const fs::path& target, const std::string& path, const char* what) {
    std::error_code ignored;
    if (fs::is_directory(target, ignored)) fail(what, path, "it is a folder");
    const fs::path folder = folderOf(target);
    if (!fs::exists(folder, ignored)) fail(what, path, "there is no folder " + folder.string());
    if (!fs::is_directory(folder, ignored)) fail(what, path, folder.string() + " is not a folder");
    if (fs::exists(target, ignored) && !mayWrite(target.string())) {
        fail(what, path, writeFailureReason(errno));
    }
}

// Writes and closes; the error number of the first failure, 0 when all went through.
int writeAndClose(std::FILE* file, const void* bytes, std::size_t count) {
    errno = 0;
    const bool written = count == 0 || std::fwrite(bytes, 1, count, file) == count;
    int error = written ? 0 : (errno != 0 ? errno : EIO);
    errno = 0;
    if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    return error;
}
}  // namespace

void writeWholeFile(const std::string& path, const void* bytes, std::size_t count,
                    const char* what) {
    const Target target = targetOf(path, what);
    checkTarget(target.path, path, what);
    if (target.inPlace) {
        std::string reason;
        std::FILE* file = openInPlace(target.path.string(), reason);
        if (file == nullptr) fail(what, path, reason);
        if (const int error = writeAndClose(file, bytes, count))
            fail(what, path, writeFailureReason(error));
        return;
    }
    Temporary temporary(target.path);
    if (temporary.stream() == nullptr) fail(what, path, writeFailureReason(errno));
    const int error = writeAndClose(temporary.stream(), bytes, count);
    temporary.released();
    if (error != 0) fail(what, path, writeFailureReason(error));
    if (const std::error_code renamed = temporary.renameTo(target.path)) {
        fail(what, path, renamed.message());
    }
}

void checkWritable(const std::string& path, const char* what) {
    const Target target = targetOf(path, what);
    checkTarget(target.path, path, what);
    if (target.inPlace) return;
    const Temporary temporary(target.path);
    if (temporary.stream() == nullptr) fail(what, path, writeFailureReason(errno));
}

bool sameFile(const std::string& a, const std::string& b) {
    const std::string file = fileIdentity(a);
    return !file.empty() && file == fileIdentity(b);
}

void refuseInputs(const std::string& path, const std::vector<std::string>& inputs,
                  const char* what) {
    for (const std::string& input : inputs) {
        if (!input.empty() && sameFile(path, input)) {
            fail(what, path, "it is " + input + ", which this command reads");
        }
    }
}

void refuseOneFileTwice(const std::vector<NamedOutput>& outputs) {
    std::map<std::string, const NamedOutput*> seen;
    for (const NamedOutput& output : outputs) {
        const auto [first, fresh] = seen.emplace(outputIdentity(output.path), &output);
        if (!fresh) {
            throw std::runtime_error(first->second->given + " and " + output.given +
                                     " are one file: give each output its own");
        }
    }
}

void checkOutput(const std::string& path, const std::vector<std::string>& inputs,
                 const char* what) {
    refuseInputs(path, inputs, what);
    checkWritable(path, what);
}

bool hasExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

std::string pictureNameFault(const std::string& option, const std::string& path) {
    if (!hasExtension(path)) return {};
    std::string extension = path.substr(path.find_last_of('.'));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".png") return {};
    return option + " " + path + ": pictures are written as PNG; name the file .png";
}
