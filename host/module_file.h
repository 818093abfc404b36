// A module file looked at before the system's loader opens it. The loader waits for ever on a
// named pipe that no program writes, and maps a file cut short past its end, so that the first
// touch of the part that is missing kills the program; both are refused here instead.
#pragma once

#include <optional>
#include <string>

// The kinds of module file the systems' loaders take: ELF shared objects, PE DLLs.
enum class ModuleFormat { elf, pe };

// What keeps the file from being handed to a loader of modules of this format ("a named pipe,
// not a module file", "cut short: its headers describe 11244632 bytes, the file holds
// 5622316"), or none. A file that cannot be found or opened is left to the loader, which gives
// the system's reason.
std::optional<std::string> moduleFileFault(const std::string& path, ModuleFormat format);
