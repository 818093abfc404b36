/*
 * Opens modules with LoadLibraryA, looks up exports with GetProcAddress and frees them on
 * destruction; load failures report GetLastError's number.
 */
#include <windows.h>

#include <stdexcept>

#include "host/dynamic_library.h"

DynamicLibrary::DynamicLibrary(const std::string& path) {
    handle = LoadLibraryA(path.c_str());
    if (handle == nullptr) {
        throw std::runtime_error("cannot load module " + path + ": system error " +
                                 std::to_string(GetLastError()));
    }
}

DynamicLibrary::~DynamicLibrary() {
    if (handle != nullptr) FreeLibrary(static_cast<HMODULE>(handle));
}

void* DynamicLibrary::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

ModuleFormat DynamicLibrary::format() { return ModuleFormat::pe; }

std::string executableDirectory() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut short, so it falls back to the current
    // directory, as a failure does.
    if (length == 0 || length >= MAX_PATH) return ".\\";
    std::string full(path, length);
    // Either separator ends the folder, since Windows paths may use both.
    return full.substr(0, full.find_last_of("\\/") + 1);
}
