// How the stand-in host paints its controls: plain shapes in the panel's picture, each inside the
// control's frame. The label stands right-aligned before the field; fields are sunken boxes,
// buttons raised ones, and everything of a ghosted control is drawn in greyed tones.
#include <algorithm>
#include <cstdio>

#include "host/finite.h"
#include "host/panel_layout.h"
#include "host/panels.h"

namespace {
namespace colours = panelColours;

// A ghosted control's colours lie two thirds of the way to the background.
Rgb tone(Rgb colour, bool ghosted) {
    // An unghosted colour passes unchanged. A ghosted channel is (c + 2 × bg) / 3 in whole
    // numbers, so were the background channel 192, a black channel would become 128 and a white
    // one 213.
    if (!ghosted) return colour;
    const auto mix = [](int c, int bg) { return static_cast<std::uint8_t>((c + 2 * bg) / 3); };
    return {mix(colour.r, colours::background.r), mix(colour.g, colours::background.g),
            mix(colour.b, colours::background.b)};
}

// %g gives at most six significant digits and drops trailing zeros, so 0.5 shows as "0.5" and
// 1234567 as "1.23457e+06". Any double's %g form fits the 32-byte buffer.
std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Paints one control into one picture. It holds references to both, so it lives only for a single
// paintControlShape call. Ghosting is read from the control's state once, when the painter is
// made, and every colour then goes through tone with it.
class Painter {
public:
    Painter(PanelPicture& picture, const PanelControl& control)
        : picture(picture), control(control), ghosted(control.state == drawGhosted) {}

    // The top at which PanelPicture sets a line of text within the rectangle's height, used so
    // every text of a control lines up by the same rule.
    int textTop(const PanelRect& r) const { return PanelPicture::textTop(r.y, r.height); }

    // A list box's label sits in a 16-pixel row that ends 3 pixels above its lines and is cut to
    // the box's width. Any other label is drawn only when the layout gave it width. It ends 4
    // pixels before the hot rectangle, however long the text is.
    void label() {
        if (control.label.empty()) return;
        if (control.kind == ControlKind::listBox) {  // in its row above the lines
            picture.text(control.hot.x, PanelPicture::textTop(control.hot.y - 19, 16),
                         control.label, tone(colours::text, ghosted), control.hot.width);
            return;
        }
        if (control.labelWidth == 0) return;
        // A check box's label stands where a field's would on its row, on the same baseline.
        const int x = control.hot.x - 4 - PanelPicture::textWidth(control.label);
        // The row is at least a field's height. A check box shorter than a field therefore gets
        // its label on the same baseline that a field's label on that row would have.
        const int row = std::max(control.hot.height, panelSizes::fieldHeight);
        picture.text(x, PanelPicture::textTop(control.hot.y, row), control.label,
                     tone(colours::text, ghosted));
    }

    // A sunken field holding a text, cut to the field.
    void field(const PanelRect& r, const std::string& text) {
        // The shadow is given to the bevel first and the light second, the reverse of a raised
        // face. The text starts 3 pixels in and is cut at width - 6 so it stays inside the bevel.
        picture.fill(r.x, r.y, r.width, r.height, tone(colours::field, ghosted));
        picture.bevel(r.x, r.y, r.width, r.height, tone(colours::shadow, ghosted),
                      tone(colours::light, ghosted));
        picture.text(r.x + 3, textTop(r), text, tone(colours::text, ghosted), r.width - 6);
    }

    // A raised face with its text centred; pressed, it is darker and sunken.
    void face(const PanelRect& r, const std::string& text, bool pressed) {
        // Pressing swaps both the face colour and the bevel's two colours, so edges lit on a
        // raised face are shaded when pressed.
        picture.fill(r.x, r.y, r.width, r.height,
                     tone(pressed ? colours::pressedFace : colours::face, ghosted));
        const Rgb light = tone(colours::light, ghosted), shadow = tone(colours::shadow, ghosted);
        picture.bevel(r.x, r.y, r.width, r.height, pressed ? shadow : light,
                      pressed ? light : shadow);
        // The text is centred: for a face 80 wide and a text 50 wide, x = r.x + 15. A text wider
        // than the face gives a smaller x, which is held to 2 pixels in, and the text is cut to
        // width - 4.
        const int x = r.x + (r.width - PanelPicture::textWidth(text)) / 2;
        picture.text(std::max(x, r.x + 2), textTop(r), text, tone(colours::text, ghosted),
                     r.width - 4);
    }

    // A popup's face: the chosen text and a small arrow at the right.
    void popup(const PanelRect& r, const std::string& text) {
        // The face is drawn with no text so the chosen text can stand left-aligned instead of
        // centred. That text is cut 20 pixels short of the right edge to leave the arrow its room.
        face(r, "", false);
        picture.text(r.x + 4, textTop(r), text, tone(colours::text, ghosted), r.width - 20);
        // The arrow is four across-lines of 7, 5, 3 and 1 pixels. Each starts one lower and one
        // further right, which makes a downward triangle 12 pixels from the right edge, about the
        // middle row.
        const int x = r.x + r.width - 12, y = r.y + r.height / 2 - 2;
        for (int row = 0; row < 4; ++row) {
            picture.line(x + row, y + row, 7 - 2 * row, true, tone(colours::text, ghosted));
        }
    }

    // A number field, then a track with the knob where the value lies between the limits.
    void slider(double value, const std::string& text) {
        // The number field takes sliderNumberWidth at the left. The track starts sliderTrackLeft
        // into the hot rectangle and takes the rest of its width.
        const PanelRect& hot = control.hot;
        field({hot.x, hot.y, panelSizes::sliderNumberWidth, hot.height}, text);
        const int left = hot.x + panelSizes::sliderTrackLeft;
        const int length = hot.width - panelSizes::sliderTrackLeft;
        // A track of 4 pixels or less is not drawn, and neither is its knob; the number field
        // still shows.
        if (length <= 4) return;
        const int middle = hot.y + hot.height / 2;
        picture.line(left, middle - 1, length, true, tone(colours::shadow, ghosted));
        picture.line(left, middle, length, true, tone(colours::light, ghosted));
        const double lo = control.desc.range.minimum, hi = control.desc.range.maximum;
        // This is the value's place along the track, 0 at the minimum and 1 at the maximum,
        // clamped. An empty or inverted range puts the knob at the left. With range 0..100, value
        // 25 and a track 106 long, at = 0.25 and the knob starts 0.25 × 100 = 25 pixels in.
        const double at = hi > lo ? clampedToUnit((value - lo) / (hi - lo)) : 0.0;
        const int knob = left + static_cast<int>(at * (length - 6));
        // The knob is a raised face 6 pixels wide, one pixel inside the track's height. Scaling by
        // length - 6 keeps its right edge on the track when the value is at the maximum.
        face({knob, hot.y + 1, 6, hot.height - 2}, "", false);
    }

    // An empty sunken box; when on, a cross is set pixel by pixel along both diagonals, from 3
    // pixels inside each corner. Rows follow the same index as columns, so the cross fills a
    // square as wide as the box.
    void checkBox(const PanelRect& r, bool on) {
        field(r, "");
        if (!on) return;
        for (int i = 3; i < r.width - 3; ++i) {
            picture.set(r.x + i, r.y + i, tone(colours::text, ghosted));
            picture.set(r.x + r.width - 1 - i, r.y + i, tone(colours::text, ghosted));
        }
    }

    // Each item is a 10-pixel bevelled mark followed by its text. The item whose index equals the
    // control's integer gets a 4-pixel dot in its mark. Vertical choices step 16 pixels down per
    // item. Horizontal ones step the text width + 22 plus a gap of 4, so an item whose text is 15
    // pixels wide moves the next one 41 pixels right.
    void choice() {
        const bool vertical = control.desc.choice.vertical != 0;
        int x = control.hot.x, y = control.hot.y;
        for (std::size_t i = 0; i < control.items.size(); ++i) {
            // The width counts the mark and the space before the text, and feeds both the text's
            // row box and the horizontal step.
            const int width = PanelPicture::textWidth(control.items[i]) + 22;
            const PanelRect mark{x + 2, y + 3, 10, 10};
            picture.fill(mark.x, mark.y, mark.width, mark.height, tone(colours::field, ghosted));
            picture.bevel(mark.x, mark.y, mark.width, mark.height, tone(colours::shadow, ghosted),
                          tone(colours::light, ghosted));
            if (control.integer == static_cast<std::intptr_t>(i)) {
                picture.fill(mark.x + 3, mark.y + 3, 4, 4, tone(colours::text, ghosted));
            }
            picture.text(x + 16, textTop({x, y, width, 16}), control.items[i],
                         tone(colours::text, ghosted));
            if (vertical) {
                y += 16;
            } else {
                x += width + 4;
            }
        }
    }

    // Lines start 2 pixels below the top and are 15 pixels apart. Only as many are drawn as both
    // visibleLines and the list's count allow. The line whose index equals the integer is drawn on
    // the selection colour, with title-coloured text.
    void listBox() {
        const PanelRect& hot = control.hot;
        field(hot, "");
        const ListBoxDesc& list = control.desc.listBox;
        // A negative count from the module draws no lines rather than running the loop with it; a
        // null name draws as empty text.
        const int count = std::max(list.count(control.userData), 0);
        for (int line = 0; line < list.visibleLines && line < count; ++line) {
            const char* name = list.name(control.userData, line);
            const int y = hot.y + 2 + 15 * line;
            const bool chosen = control.integer == line;
            if (chosen)
                picture.fill(hot.x + 2, y, hot.width - 4, 15, tone(colours::selection, ghosted));
            picture.text(hot.x + 4, PanelPicture::textTop(y, 15), name != nullptr ? name : "",
                         tone(chosen ? colours::titleText : colours::text, ghosted), hot.width - 8);
        }
    }

    // An integer of 0 means no item. Otherwise the integer is taken as the item's id, and its name
    // is asked of the item info global reached through the descriptor's own global function. An
    // absent global or name gives empty text.
    std::string itemName() const {
        if (control.integer == 0) return "(none)";
        auto* items = static_cast<LWItemInfo*>(
            control.desc.itemList.globalFunc(itemInfoGlobal, globalTransient));
        const char* name =
            items != nullptr ? items->name(reinterpret_cast<ItemId>(control.integer)) : nullptr;
        return name != nullptr ? name : "";
    }

    // The count is asked afresh on each paint, so an integer outside 0..count-1 shows an empty
    // popup.
    std::string customPopupText() const {
        const ListBoxDesc& list = control.desc.listBox;
        const int count = list.count(control.userData);
        if (control.integer < 0 || control.integer >= count) return "";
        const char* name = list.name(control.userData, static_cast<int>(control.integer));
        return name != nullptr ? name : "";
    }

    // The frame is cleared to the background, the label is drawn, then the shapes of the control's
    // kind. Numbers show in decimal, percent values with " %", and sliders the integer beside the
    // track.
    void paint() {
        const PanelRect& f = control.frame;
        const PanelRect& hot = control.hot;
        // An area's own pixels are the module's: only its label's strip is the host's.
        const int filled = control.kind == ControlKind::area ? hot.x - f.x : f.width;
        picture.fill(f.x, f.y, filled, f.height, colours::background);
        label();
        switch (control.kind) {
            case ControlKind::edit:
            case ControlKind::file:
                field(hot, control.text);
                break;
            case ControlKind::info:
                picture.text(hot.x + 1, textTop(hot), control.text, tone(colours::text, ghosted),
                             hot.width - 2);
                break;
            case ControlKind::button:
                face(hot, control.label, false);
                break;
            case ControlKind::boolButton:
                face(hot, control.label, control.integer != 0);
                break;
            case ControlKind::num:
                field(hot, std::to_string(control.integer));
                break;
            case ControlKind::floating:
                field(hot, numberText(control.floating));
                break;
            case ControlKind::percent:
                slider(control.floating, numberText(control.floating) + " %");
                break;
            case ControlKind::miniSlider:
            case ControlKind::slider:
                slider(static_cast<double>(control.integer), std::to_string(control.integer));
                break;
            case ControlKind::miniRGB: {
                // The three numbers, then the colour they make; the panels set their "E" button
                // over the last 30 pixels, where it covers only the colour's first part.
                for (int i = 0; i < 3; ++i) {
                    // Each number field is 30 wide at steps of 34, so the three span 0..98 and the
                    // colour patch starts 102 pixels in.
                    field({hot.x + 34 * i, hot.y, 30, hot.height}, std::to_string(control.ints[i]));
                }
                const auto channel = [&](int i) {
                    // Channels outside 0..255 are clamped for the patch only. The fields still
                    // show the numbers as stored, so 300 shows "300" beside a full-strength
                    // channel.
                    return static_cast<std::uint8_t>(std::clamp(control.ints[i], 0, 255));
                };
                const PanelRect patch{hot.x + 102, hot.y, hot.width - 102, hot.height};
                picture.fill(patch.x, patch.y, patch.width, patch.height,
                             tone({channel(0), channel(1), channel(2)}, ghosted));
                picture.bevel(patch.x, patch.y, patch.width, patch.height,
                              tone(colours::shadow, ghosted), tone(colours::light, ghosted));
                break;
            }
            case ControlKind::fvec:
                for (int i = 0; i < 3; ++i) {
                    const int width = panelSizes::vectorFieldWidth;
                    field({hot.x + (width + panelSizes::vectorFieldGap) * i, hot.y, width,
                           hot.height},
                          numberText(control.doubles[i]));
                }
                break;
            case ControlKind::boolean:
                checkBox(hot, control.integer != 0);
                break;
            case ControlKind::choice:
                choice();
                break;
            case ControlKind::popup: {
                // An integer outside the items shows an empty popup face instead of indexing past
                // the list.
                const bool inRange =
                    control.integer >= 0 &&
                    control.integer < static_cast<std::intptr_t>(control.items.size());
                popup(hot, inRange ? control.items[control.integer] : "");
                break;
            }
            case ControlKind::itemList:
                popup(hot, itemName());
                break;
            case ControlKind::listBox:
                listBox();
                break;
            case ControlKind::customPopup:
                popup(hot, customPopupText());
                break;
            case ControlKind::area:
                break;  // the module paints it
            case ControlKind::openGL:
                // Only a bevel one pixel outside the hot rectangle is drawn here; the pixels
                // inside come from drawGLArea, which onControl in the panels calls after the
                // module's draw callback.
                picture.bevel(hot.x - 1, hot.y - 1, hot.width + 2, hot.height + 2,
                              tone(colours::shadow, ghosted), tone(colours::light, ghosted));
                break;
        }
    }

private:
    PanelPicture& picture;
    const PanelControl& control;
    bool ghosted;
};
}  // namespace

// A control in the erase state paints nothing, not even the background of its frame. Any other
// control is painted by a Painter made for this one call.
void paintControlShape(PanelPicture& picture, const PanelControl& control) {
    if (control.state == drawErase) return;
    Painter(picture, control).paint();
}
