// vela-host: the stand-in host on the command line.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "host/stand_in_host.h"

namespace {
constexpr char usage[] =
    "usage:\n"
    "  vela-host list MODULE    the module's descriptor words and its servers, in order\n";

int listModule(const std::string& name) {
    StandInHost host;
    Module module(name);
    const ModuleDescriptor& words = module.descriptor();
    std::printf("%s\n", module.path().c_str());
    std::printf("sync 0x%08X version %u machine 0x%X\n", static_cast<unsigned>(words.sync),
                static_cast<unsigned>(words.version), static_cast<unsigned>(words.machine));
    for (const ServerEntry& server : module.servers()) {
        std::printf("%-22s %s\n", server.className.c_str(), server.name.c_str());
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::strcmp(argv[1], "list") == 0) return listModule(argv[2]);
        std::fputs(usage, stderr);
        return 2;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "vela-host: %s\n", failure.what());
        return 1;
    }
}
