#include "library/platform/platform.h"

namespace platform {

namespace {
ShellOpenFunc* replacement = nullptr;
}  // namespace

void replaceShellOpen(ShellOpenFunc* open) {
    replacement = open;
}

bool openDocument(const char* path) {
    if (path == nullptr) return false;
    const std::intptr_t answer = replacement != nullptr ? replacement(path) : shellOpen(path);
    return answer > 32;  // 32 and below are the shell's failures
}

}  // namespace platform
