// The frame every module shares: its descriptor, start-up and shut-down, the module-wide host
// state, the host check, the two trivial callbacks and the common steps of handler, interface
// and Global activation. A server brings only its rule and its callback table.
#pragma once

#include "library/host_interface.h"
#include "library/panel_services.h"

// ---- Module-wide host state: one pair per module, from load to unload ------------------------

// The highest interface version any handler activation of this module was offered.
extern int hostVersion;
// The GlobalFunc of the latest handler activation; null before the first.
extern GlobalFunc* hostGlobalFunc;

// ---- The shared trivial callbacks -------------------------------------------------------------
// They fill every slot in which an effect has nothing to do, whatever that slot's arguments.

template <class... Args>
int nullCallback(Args...) noexcept {
    return 0;
}

template <class... Args>
void emptyFunction(Args...) noexcept {}

int moduleStartup() noexcept;
// Ends the threads the module's filters keep waiting between frames: after it the module's code
// may go away.
void moduleShutdown() noexcept;

// "Product Info" answers through hostGlobalFunc.
bool hostIsSupported();

constexpr ModuleDescriptor moduleDescriptor(const ServerRecord* servers) {
    return {moduleSyncWord, moduleDescriptorVersion, moduleMachineCode,
            moduleStartup,  moduleShutdown,          servers};
}

// ---- Handler activation -----------------------------------------------------------------------

// Which versions a handler takes and how it answers a failed host check.
class HandlerRule {
public:
    constexpr HandlerRule failedCheckAnswers(int result) const {
        HandlerRule rule = *this;
        rule.failedCheck = result;
        return rule;
    }
    // The one handler that records no version, makes no host check and keeps the GlobalFunc of
    // an activation it takes only.
    constexpr HandlerRule withoutHostCheck() const {
        HandlerRule rule = *this;
        rule.checksHost = false;
        return rule;
    }
    constexpr bool accepts(int offered) const {
        return orHigher ? offered >= version : offered == version;
    }

    int version = 0;
    bool orHigher = false;
    bool checksHost = true;
    int failedCheck = activateRefused;
};

constexpr HandlerRule acceptsExactly(int version) {
    return {version, false};
}
constexpr HandlerRule acceptsFrom(int version) {
    return {version, true};
}

// The steps before the table is filled, in the host's order: raise hostVersion, store the
// GlobalFunc, test the version, make the host check (without the host check: test the version,
// then store the GlobalFunc). Answers activateOK when the handler may fill its table, else the
// result to give the host.
int handlerRefusal(const HandlerRule& rule, int version, GlobalFunc* globalFunc) noexcept;

// A table the effect has not got yet is null: the steps run and nothing is filled.
template <class Table>
int activateHandler(const HandlerRule& rule, int version, GlobalFunc* globalFunc, void* local,
                    const Table* callbacks) noexcept {
    const int refusal = handlerRefusal(rule, version, globalFunc);
    if (refusal != activateOK) return refusal;
    if (local != nullptr && callbacks != nullptr) *static_cast<Table*>(local) = *callbacks;
    return activateOK;
}

// ---- Interface activation ---------------------------------------------------------------------

// Builds, opens and reads back one effect panel on a non-null instance, through globalFunc, the
// GlobalFunc given; the frame has checked the globals it needs. Answers the activation's result:
// activateOK after OK and Cancel alike, activateMissingGlobal when a global of the panel's own is
// missing.
using PanelBody = int(GlobalFunc* globalFunc, PanelFuncs* panels, MessageFuncs* messages,
                      void* instance);

class PanelRule {
public:
    // The Beam, Mist and Submerge panels word the missing-panels error their own way.
    constexpr PanelRule sayingShortServicesError() const {
        PanelRule rule = *this;
        rule.shortServicesError = true;
        return rule;
    }
    // A few panels look the frame's globals up through hostGlobalFunc, not the GlobalFunc given;
    // their bodies still get the GlobalFunc given.
    constexpr PanelRule lookingUpThroughModule() const {
        PanelRule rule = *this;
        rule.usesModuleGlobalFunc = true;
        return rule;
    }
    // The Glow panel keeps the GlobalFunc given for the module's later callbacks before anything
    // else, as a handler's activation does.
    constexpr PanelRule storingGlobalFuncFirst() const {
        PanelRule rule = *this;
        rule.storesGlobalFunc = true;
        return rule;
    }
    // The Landscape panel first takes the handler's version, GlobalFunc and host check.
    constexpr PanelRule checkingHostFirst() const {
        PanelRule rule = *this;
        rule.checksHostFirst = true;
        return rule;
    }

    bool shortServicesError = false;
    bool usesModuleGlobalFunc = false;
    bool checksHostFirst = false;
    bool storesGlobalFunc = false;
};

constexpr PanelRule panelRule() {
    return {};
}

// The two wordings of the missing-panels error.
constexpr char panelServicesErrorText[] = "Unable to activate global LWPanelServices";
constexpr char panelServicesErrorHint[] = "     please add plugin lwpanels.p";
constexpr char panelServicesShortErrorText[] = "Unable to activate LWPanelServices";
constexpr char panelServicesShortErrorHint[] = "Please add plug-in LWPanels.p";

// A panel the effect has not got yet is null: the checks run and nothing opens. So does every
// panel for a null instance, which has nothing to edit.
int activateInterface(const PanelRule& rule, int version, GlobalFunc* globalFunc, void* instance,
                      PanelBody* body) noexcept;

// ---- Global activation ------------------------------------------------------------------------

// Answers `table` for the one name this server serves; a null table answers no name.
int activateGlobal(int version, void* local, const char* servedName, const void* table) noexcept;
