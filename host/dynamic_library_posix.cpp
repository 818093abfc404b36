/*
 * Opens modules with dlopen, looks up their exports with dlsym and closes them on destruction; the
 * program's folder comes from /proc/self/exe.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>

#include "host/dynamic_library.h"

DynamicLibrary::DynamicLibrary(const std::string& path) {
    // Local binding: every module keeps its own module-wide state.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror's text is read at once; a null reason still gives a message.
        const char* reason = dlerror();
        throw std::runtime_error("cannot load module " + path + ": " +
                                 (reason != nullptr ? reason : "unknown reason"));
    }
}

DynamicLibrary::~DynamicLibrary() {
    if (handle != nullptr) dlclose(handle);
}

void* DynamicLibrary::symbol(const char* name) const { return dlsym(handle, name); }

ModuleFormat DynamicLibrary::format() { return ModuleFormat::elf; }

std::string executableDirectory() {
    char path[PATH_MAX] = {};
    // readlink adds no terminator, so the length bounds the string; on failure the current
    // directory is used.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "./";
    std::string full(path, static_cast<std::size_t>(length));
    return full.substr(0, full.find_last_of('/') + 1);
}
