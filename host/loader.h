// The stand-in host's module loader: opens a module file, checks its descriptor, starts it, lists
// its servers and activates them; shuts it down and unloads it when the Module goes.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/dynamic_library.h"
#include "library/host_interface.h"

// A module file that cannot serve as a module: the message names the file and the fault.
class ModuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ServerEntry {
    std::string className;
    std::string name;
    ActivateFunc* activate = nullptr;
};

class Module {
public:
    // A bare name ("VelaLight") is the built module beside the running program. A file that
    // the system's loader would wait on or die of (a named pipe, a file cut short) is refused
    // before it is opened.
    explicit Module(const std::string& nameOrPath);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const std::string& path() const { return file; }
    const ModuleDescriptor& descriptor() const { return *module; }
    const std::vector<ServerEntry>& servers() const { return list; }

    // Null when the module has no such server.
    const ServerEntry* find(std::string_view className, std::string_view name) const;
    // Throws ModuleError when there is no such server.
    int activate(std::string_view className, std::string_view name, int version,
                 GlobalFunc* globalFunc, void* local) const;

private:
    std::string file;
    std::unique_ptr<DynamicLibrary> library;
    const ModuleDescriptor* module = nullptr;
    std::vector<ServerEntry> list;
};

// A bare name ("VelaLight") or a module's file name ("VelaLight.p") is the module beside the
// host; a path is taken as it stands.
std::string modulePath(const std::string& nameOrPath);

// Room for any handler's callback table, zero-filled as the host hands it to activation.
union HandlerTable {
    ImageFilterHandler imageFilter;
    ShaderHandler shader;
    ShaderHandler3 shader3;
    PixelFilterHandler pixelFilter;
    DisplacementHandler displacement;
};
