/*
 * Answers, for Windows, what the output helpers ask of the system: a new file made only where no
 * name is, with delete sharing so a console handler can remove the pending temporary while it is
 * still open; a file opened in place; write permission; the room a name has under MAX_PATH; and a
 * file's identity from its volume serial and file index. Win32 errors become errno values, since
 * callers report them with strerror and try another temporary name only on EEXIST.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "host/output_platform.h"

namespace {
// Only Ctrl-C, Ctrl-Break and a closed console remove the temporary; other console events, such as
// logoff or shutdown, leave it where it is.
BOOL WINAPI onInterrupt(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        // The file is open with delete sharing: it goes when the ending program closes it.
        if (const char* path = pendingTemporary()) DeleteFileA(path);
    }
    return FALSE;  // the handlers after this one, and the system's, end the program
}

// Any error not listed here becomes EACCES, so it reads as a denied permission.
int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_FILE_NOT_FOUND:
            return ENOENT;
        case ERROR_DISK_FULL:
            return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        default:
            return EACCES;
    }
}
}  // namespace

std::FILE* createNewFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = errnoOf(GetLastError());
        return nullptr;
    }
    // Once _open_osfhandle succeeds, the descriptor owns the handle and _close frees both; before
    // that only CloseHandle frees it, hence the two branches below.
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    std::FILE* stream = descriptor >= 0 ? _fdopen(descriptor, "wb") : nullptr;
    if (stream == nullptr) {
        if (descriptor >= 0) {
            _close(descriptor);
        } else {
            CloseHandle(file);
        }
        DeleteFileA(path.c_str());
        errno = EMFILE;
    }
    return stream;
}

std::FILE* openInPlace(const std::string& path, std::string& reason) {
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    if (stream == nullptr) reason = std::strerror(errno);
    return stream;
}

bool mayWrite(const std::string& path) {
    return _access(path.c_str(), 2) == 0;
}

std::size_t longestName(const std::string& folder) {
    // The whole path within MAX_PATH, its closing NUL counted, and the name 255 at most.
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(folder.c_str(), MAX_PATH, full, nullptr);
    if (length == 0) return 255;
    if (length >= MAX_PATH) return 0;  // the folder alone is past the limit
    const std::size_t used = length + (full[length - 1] == '\\' || full[length - 1] == '/' ? 0 : 1);
    return used >= MAX_PATH - 1 ? 0 : std::min<std::size_t>(255, MAX_PATH - 1 - used);
}

std::string fileIdentity(const std::string& path) {
    // Access 0 with backup semantics opens folders too, which outputIdentity asks about, and
    // sharing everything lets a file that another program holds open still be identified.
    HANDLE file =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION information{};
    const BOOL known = GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    if (!known) return {};
    const std::uint64_t index =
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return "file " + std::to_string(information.dwVolumeSerialNumber) + " " + std::to_string(index);
}

std::string comparedName(const std::string& name) {
    std::string folded = name;
    if (!folded.empty()) CharLowerBuffA(folded.data(), static_cast<DWORD>(folded.size()));
    return folded;
}

void removeTemporariesOnInterrupt() {
    SetConsoleCtrlHandler(onInterrupt, TRUE);
}

void takeWriteSignalsAsFailures() {}
