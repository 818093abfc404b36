#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "host/output_platform.h"

namespace {
void onInterrupt(int signal) {
    if (const char* path = pendingTemporary()) unlink(path);
    // The handler was reset to the default on entry: the signal, raised again, ends the program
    // once this returns, as it would have without the handler.
    raise(signal);
}
}  // namespace

std::FILE* createNewFile(const std::string& path) {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file < 0) return nullptr;
    std::FILE* stream = fdopen(file, "wb");
    if (stream == nullptr) {
        const int error = errno;
        close(file);
        unlink(path.c_str());
        errno = error;
    }
    return stream;
}

std::FILE* openInPlace(const std::string& path, std::string& reason) {
    // Opened without waiting: a pipe with no reader would keep the open waiting for ever. A plain
    // file reached only through a descriptor's link is emptied first, as a redirection does.
    const int file = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_TRUNC | O_CLOEXEC);
    if (file < 0) {
        struct stat status {};
        const bool pipe =
            errno == ENXIO && stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
        reason = pipe ? "it is a pipe that no program reads" : std::strerror(errno);
        return nullptr;
    }
    // Written, a pipe waits for its reader as it should.
    const int flags = fcntl(file, F_GETFL);
    std::FILE* stream =
        flags >= 0 && fcntl(file, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(file, "wb") : nullptr;
    if (stream == nullptr) {
        reason = std::strerror(errno);
        close(file);
    }
    return stream;
}

bool mayWrite(const std::string& path) {
    return access(path.c_str(), W_OK) == 0;
}

std::size_t longestName(const std::string& folder) {
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

std::string fileIdentity(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return {};
    return "file " + std::to_string(status.st_dev) + " " + std::to_string(status.st_ino);
}

std::string comparedName(const std::string& name) {
    return name;
}

void removeTemporariesOnInterrupt() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction now {};
        if (sigaction(signal, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
        struct sigaction handler {};
        handler.sa_handler = onInterrupt;
        handler.sa_flags = SA_RESETHAND;
        sigemptyset(&handler.sa_mask);
        sigaction(signal, &handler, nullptr);
    }
}

void takeWriteSignalsAsFailures() {
    // Either signal would end the program in the midst of the write, its temporary left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}
