#include "library/module_frame.h"

#include <cstring>

#include "library/boundary.h"
#include "library/platform/platform.h"

int hostVersion = 0;
GlobalFunc* hostGlobalFunc = nullptr;

int moduleStartup() noexcept {
    return 1;
}

void moduleShutdown() noexcept {
    guarded([] { platform::stopWorkers(); });
}

bool hostIsSupported() {
    if (hostGlobalFunc == nullptr) return false;
    const bool supported = hostGlobalFunc(productInfoGlobal, globalTransient) != nullptr;
    // The host is asked for its messages as well; the answer is not kept.
    hostGlobalFunc(infoMessagesGlobal, globalTransient);
    return supported;
}

namespace {
// What a handler's activation leaves for the module's later callbacks, taken or refused.
void recordActivation(int version, GlobalFunc* globalFunc, bool recordsVersion) {
    if (recordsVersion && version > hostVersion) hostVersion = version;
    hostGlobalFunc = globalFunc;
}
}  // namespace

int handlerRefusal(const HandlerRule& rule, int version, GlobalFunc* globalFunc) noexcept {
    return guarded(static_cast<int>(activateRefused), [&] {
        if (rule.checksHost) recordActivation(version, globalFunc, true);
        if (!rule.accepts(version)) return static_cast<int>(activateRefused);
        // Without a GlobalFunc no callback could reach the host: refuse rather than fail later.
        if (globalFunc == nullptr) return static_cast<int>(activateRefused);
        if (!rule.checksHost) {
            // Kept only once taken: the next create must not bind its instance to a GlobalFunc
            // this handler refused.
            recordActivation(version, globalFunc, false);
            return static_cast<int>(activateOK);
        }
        if (!hostIsSupported()) return rule.failedCheck;
        return static_cast<int>(activateOK);
    });
}

int activateInterface(const PanelRule& rule, int version, GlobalFunc* globalFunc, void* instance,
                      PanelBody* body) noexcept {
    return guarded(static_cast<int>(activateMissingGlobal), [&] {
        if (rule.storesGlobalFunc) recordActivation(version, globalFunc, false);
        if (rule.checksHostFirst) {
            recordActivation(version, globalFunc, true);
            if (!hostIsSupported()) return static_cast<int>(activateRefused);
        }
        GlobalFunc* lookup = rule.usesModuleGlobalFunc ? hostGlobalFunc : globalFunc;
        if (lookup == nullptr) return static_cast<int>(activateMissingGlobal);
        auto* messages = static_cast<MessageFuncs*>(lookup(infoMessagesGlobal, globalTransient));
        if (messages == nullptr) return static_cast<int>(activateMissingGlobal);
        auto* panels = static_cast<PanelFuncs*>(lookup(panelServicesGlobal, globalTransient));
        if (panels == nullptr) {
            if (rule.shortServicesError) {
                messages->error(panelServicesShortErrorText, panelServicesShortErrorHint);
            } else {
                messages->error(panelServicesErrorText, panelServicesErrorHint);
            }
            return static_cast<int>(activateMissingGlobal);
        }
        if (body == nullptr || instance == nullptr) return static_cast<int>(activateOK);
        // What the panel builds, its preview among it, goes through the GlobalFunc given, even
        // where the frame looked its globals up through the module's.
        return body(globalFunc, panels, messages, instance);
    });
}

int activateGlobal(int version, void* local, const char* servedName, const void* table) noexcept {
    if (version != 1) return activateRefused;
    auto* record = static_cast<GlobalServiceRecord*>(local);
    if (record == nullptr || record->id == nullptr || table == nullptr) return activateOK;
    if (std::strcmp(record->id, servedName) == 0) record->data = const_cast<void*>(table);
    return activateOK;
}
