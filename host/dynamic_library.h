// A module file opened by the system's loader. One Windows and one POSIX source implement it.
#pragma once

#include <string>

#include "host/module_file.h"

class DynamicLibrary {
public:
    // Throws std::runtime_error naming the file and the system's reason.
    explicit DynamicLibrary(const std::string& path);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Null when the file exports no such symbol.
    void* symbol(const char* name) const;

    // The kind of file this system's loader takes.
    static ModuleFormat format();

private:
    void* handle = nullptr;
};

// The folder of the running program, ending in its separator: built modules sit beside it.
std::string executableDirectory();
