// What every effect panel builds the same way: its host panel, held for one activation and
// destroyed on every way out; its controls, each taken as the one after the control added before;
// the values of its fields; and the Help and About row in its bottom margin.
//
// Values pass through module-wide ControlValue records, one per value type, so none of this is
// re-entrant; the host runs one panel at a time.
#pragma once

#include <cstdint>
#include <string>

#include "library/color.h"
#include "library/envelope_ref.h"
#include "library/panel_services.h"
#include "library/small_math.h"
#include "library/text.h"

struct PreviewSwatch;

// "VelaLight Night v1.0": the display name, a blank and productVersion().
std::string panelTitleFor(const char* displayName);

// ---- Descriptors -------------------------------------------------------------------------------

// A kind whose descriptor is its type word alone (buttons, floats, colours, toggles).
ControlDesc plainDesc(ControlDescType type);
ControlDesc textDesc(int characters);
// items null-ended; vertical 0 lays a choice's items side by side. Popups leave it 0.
ControlDesc choiceDesc(const char** items, int vertical);
// Sliders and percent fields: width and the ends of their range.
ControlDesc rangeDesc(int width, int minimum, int maximum);
ControlDesc listBoxDesc(int width, int visibleLines, int (*count)(void*),
                        const char* (*name)(void*, int));
ControlDesc itemListDesc(GlobalFunc* globalFunc, int itemType);

// ---- Field values (tag 4) ----------------------------------------------------------------------
// A set on a null control does nothing; a read of one answers `otherwise`.

void setIntValue(HostControl* control, std::intptr_t value);
std::intptr_t intValue(HostControl* control, std::intptr_t otherwise);
void setFloatValue(HostControl* control, double value);
double floatValue(HostControl* control, double otherwise);
// A field read into a narrower setting, held to the setting's range as the block reading holds
// it: a float setting never becomes infinite, a 16-bit count never wraps.
float floatSetting(HostControl* control, float otherwise);
template <class Whole>
Whole wholeSetting(HostControl* control, Whole otherwise) {
    return heldToRange<Whole>(intValue(control, otherwise));
}
void setIntTripleValue(HostControl* control, const int values[3]);
// values are left as they were for a null control.
void intTripleValue(HostControl* control, int values[3]);

// A colour as a "MiniRGBControl" holds it: byte scale whatever the colour's own, each channel
// truncated, and one outside what the control holds held to 0..255. It comes back in byte scale,
// the scale it was shown in; a null control answers `otherwise` as it is.
void setColourValue(HostControl* control, const Color& colour);
Color colourValue(HostControl* control, const Color& otherwise);

// Texts travel through a buffer of the panel's own, never through a String's storage: at most
// this many bytes, its NUL included, so a text comes back cut to 255 characters.
constexpr int panelTextBytes = 256;
void setTextValue(HostControl* control, const String& text);
String textValue(HostControl* control, const String& otherwise);

// ---- Where controls are -------------------------------------------------------------------------

// A control's y (tag 1); 0 for a null control.
int rowOf(HostControl* control);
// Just past a control's right edge: its x plus its width (tags 0 and 2); 0 for a null control.
int rightEdgeOf(HostControl* control);
// Up to count controls after control in the host's order (nextControl) into following; answers
// how many there were, fewer when the host has no more.
int controlsAfter(HostControl* control, HostControl** following, int count);

// ---- Working envelopes -------------------------------------------------------------------------

// A working copy of one of the instance's EnvelopeRefs while its panel is open, with the
// description its button hands the host's editor and the value controls it ghosts. After OK the
// instance's EnvelopeRef takes the envelope from the button (EnvelopeRef::takeFromButton); either
// way the copy goes with the panel, so Cancel leaves the instance's envelope as it was.
struct PanelEnvelope {
    PanelEnvelope(const EnvelopeRef& instanceEnvelope, const EnvelopeDesc& desc);
    PanelEnvelope(const PanelEnvelope&) = delete;
    PanelEnvelope& operator=(const PanelEnvelope&) = delete;

    // One more value control drawn ghosted while the working envelope exists; at most five.
    void ghosts(HostControl* control);
    // Each of them drawn ghosted while the working envelope exists, else normally. Panels call it
    // once every control is added, before any other ghosting of theirs.
    void ghostControls() const;

    EnvelopeRef working;
    EnvelopeDesc desc;
    HostControl* ghostList[6] = {};  // null-ended
};

// ---- The panel ---------------------------------------------------------------------------------

class EffectPanel {
public:
    // create(title, null). A host that answers no panel leaves this without one: nothing is added
    // and nothing opens.
    EffectPanel(PanelFuncs* panels, const char* displayName);
    // A library panel's own title, used as it stands: "Image Map" carries no version.
    struct PlainTitle {
        const char* text;
    };
    EffectPanel(PanelFuncs* panels, PlainTitle title);
    ~EffectPanel();
    EffectPanel(const EffectPanel&) = delete;
    EffectPanel& operator=(const EffectPanel&) = delete;

    explicit operator bool() const { return panel != nullptr; }
    PanelFuncs* funcs() const { return panels; }
    PanelId id() const { return panel; }

    // Adds a control and takes it as the control after the one added before (nextControl).
    // Null when the host gives none.
    HostControl* add(const char* kind, ControlDesc desc, const char* label);
    // A control another piece makes on this panel (an image map's button, a swatch's area):
    // make(previous) answers it, made after the control added before, and it is taken as the last.
    template <class Make>
    HostControl* addMade(Make make) {
        HostControl* control = make(last);
        if (control != nullptr) last = control;
        return control;
    }
    // The working envelope's "E" or "Envelope" button (EnvelopeRef::makeButton), taken likewise,
    // at x and y where they are not 0.
    HostControl* addEnvelopeButton(PanelEnvelope& envelope, const char* label, int x, int y);

    // A "FloatControl" aligned at column (on row where it is not 0), ghosted by the working
    // envelope, and its "E" just right of it on its row: x + width + 2.
    struct EnvelopedField {
        HostControl* field = nullptr;
        HostControl* button = nullptr;
    };
    EnvelopedField addEnvelopedFloat(const char* label, double value, PanelEnvelope& envelope,
                                     int column, int row);
    // "User comment:", an "EditControl" of that many characters aligned at column; a column of 0
    // leaves it where the host put it.
    HostControl* addComment(const String& comment, int column, int characters = 45);
    // The swatch's 75-pixel "AreaControl" (PreviewSwatch::makeControl), where the host puts it,
    // taken likewise.
    HostControl* addSwatch(PreviewSwatch& swatch, const char* label);

    int height() const;
    void setHeight(int height);

    // "    Help    " opening helpPage and "    About    " showing the module's About panel, in
    // the bottom margin of the panel as high as it is now (H): Help at x 100, y = H - its hot
    // height - 11, About at x = Help's hot width + 115 on that row, and then the height H again,
    // which the two buttons would otherwise have grown.
    void addHelpAndAbout(const char* helpPage);

    // The host's blocking open: true when the user pressed OK.
    bool open();

private:
    PanelFuncs* const panels;
    PanelId const panel;
    HostControl* last = nullptr;
};
