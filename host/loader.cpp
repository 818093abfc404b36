/*
 * Turns a name or path into a module file, checks the file before DynamicLibrary opens it, then
 * checks the exported descriptor, copies its server list and starts the module. StandInHost hears
 * of the module only once start-up has answered non-zero, and hears of its going before the
 * module's shutdown runs. find and activate search the copied list, not the descriptor.
 */
#include "host/loader.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/stand_in_host.h"

namespace {
// A list without its empty record would run on into whatever follows it; past this many
// records the module is taken to have none.
constexpr int mostServers = 4096;

std::string hex(std::uint32_t word) {
    char text[16];
    // Ten characters and the NUL fit the buffer: 0xABCD prints as 0x0000ABCD.
    std::snprintf(text, sizeof text, "0x%08X", word);
    return text;
}

void checkWord(const std::string& file, const char* what, std::uint32_t found,
               std::uint32_t expected) {
    if (found != expected) {
        throw ModuleError(file + ": " + what + " is " + hex(found) + ", expected " +
                          hex(expected));
    }
}
}  // namespace

std::string modulePath(const std::string& nameOrPath) {
    const bool inFolder = nameOrPath.find_first_of("/\\") != std::string::npos;
    if (inFolder) return nameOrPath;
    // A name with no dot gets the extension: "VelaLight" becomes the host's folder plus
    // "VelaLight.p", while "scene.so" is taken as it stands.
    if (nameOrPath.find('.') == std::string::npos) return executableDirectory() + nameOrPath + ".p";
    // A module's file name ("VelaLight.p") is found beside the host as its name is, unless the
    // current folder holds that file.
    const bool moduleFile = nameOrPath.size() > 2 && nameOrPath.ends_with(".p");
    // An error while looking for the file counts as the file not being there, so the name falls to
    // the host's folder.
    std::error_code ignored;
    if (moduleFile && !std::filesystem::exists(nameOrPath, ignored)) {
        return executableDirectory() + nameOrPath;
    }
    return nameOrPath;
}

Module::Module(const std::string& nameOrPath) : file(modulePath(nameOrPath)) {
    if (const auto fault = moduleFileFault(file, DynamicLibrary::format())) {
        throw ModuleError(file + ": " + *fault);
    }
    try {
        library = std::make_unique<DynamicLibrary>(file);
    } catch (const std::runtime_error& failure) {
        // The failure reaches callers as a ModuleError, with the library's own message unchanged.
        throw ModuleError(failure.what());
    }
    module = static_cast<const ModuleDescriptor*>(library->symbol("_mod_descrip"));
    if (module == nullptr) throw ModuleError(file + ": no _mod_descrip export");
    checkWord(file, "sync word", module->sync, moduleSyncWord);
    checkWord(file, "descriptor version", module->version, moduleDescriptorVersion);
    checkWord(file, "machine code", module->machine, moduleMachineCode);
    if (module->startup == nullptr || module->servers == nullptr) {
        throw ModuleError(file + ": descriptor without start-up function or server list");
    }
    int count = 0;
    for (const ServerRecord* record = module->servers; record->className != nullptr; ++record) {
        // The count is checked before each record is kept, so 4096 records pass and a 4097th
        // record without an end record throws.
        if (++count > mostServers) throw ModuleError(file + ": server list has no end record");
        list.push_back({record->className, record->name != nullptr ? record->name : "",
                        record->activate});
    }
    // When the constructor throws, no destructor runs, so shutdown is not called and StandInHost
    // never hears of the module; the library member is still destroyed.
    if (module->startup() == 0) throw ModuleError(file + ": start-up answered 0");
    StandInHost::moduleLoaded(*this);
}

Module::~Module() {
    StandInHost::moduleUnloading(*this);
    if (module != nullptr && module->shutdown != nullptr) module->shutdown();
}

const ServerEntry* Module::find(std::string_view className, std::string_view name) const {
    for (const ServerEntry& server : list) {
        if (server.className == className && server.name == name) return &server;
    }
    return nullptr;
}

int Module::activate(std::string_view className, std::string_view name, int version,
                     GlobalFunc* globalFunc, void* local) const {
    const ServerEntry* server = find(className, name);
    if (server == nullptr || server->activate == nullptr) {
        throw ModuleError(file + ": no server " + std::string(className) + " " +
                          std::string(name));
    }
    return server->activate(version, globalFunc, local, nullptr);
}
