// Where the host places a control and how big it makes its frame and hot rectangle.
#include "host/panel_layout.h"

#include <algorithm>

#include "host/panel_font.h"

namespace {
using namespace panelSizes;

// ---- Layout ------------------------------------------------------------------------------------

constexpr int leftMargin = 10;
// The first control's top, and the least any later control starts at.
constexpr int topMargin = 8;
// Vertical space between one control's frame and the next one's.
constexpr int rowGap = 4;
// Room above and below the hot rectangle; none beside it, so that a field aligned at a column
// starts at that column.
constexpr int frameGap = 2;

// In the font the picture paints with, so that a label takes the room it is measured for.
int textWidth(const std::string& text) {
    // Uses the same advances and kerning the picture paints with, so a label fits the room it is
    // measured for.
    return PanelFont::get().width(text);
}

bool isButton(ControlKind kind) {
    return kind == ControlKind::button || kind == ControlKind::boolButton;
}

// Buttons draw their label inside the hot rectangle and list boxes draw it above, so neither
// reserves room at the left. Any other label gets its measured width plus 8 pixels of space before
// its field: a label measuring 30 gives 38.
int labelWidthOf(const PanelControl& control) {
    if (isButton(control.kind) || control.kind == ControlKind::listBox || control.label.empty())
        return 0;
    return textWidth(control.label) + 8;
}

// The frame's room around the hot rectangle, left, top, right and bottom.
struct FrameRoom {
    int left, top, right, bottom;
};

// By default the label sits left of the hot rectangle, with frameGap above and below and nothing
// to the right. OpenGL controls add a 12 pixel border at the left, 10 at the right and 5 above and
// below.
FrameRoom roomOf(const PanelControl& control, int labelWidth) {
    switch (control.kind) {
        case ControlKind::openGL:
            return {labelWidth + 12, 5, 10, 5};
        case ControlKind::listBox:
            return {5, 26, 5, 5};  // the label's row above the lines
        default:
            return {labelWidth, frameGap, 0, frameGap};
    }
}

PanelRect hotSizeOf(const PanelControl& control) {
    const ControlDesc& desc = control.desc;
    switch (control.kind) {
        case ControlKind::edit:
        case ControlKind::file:
        case ControlKind::info:
            // Room for desc.text.width characters at the advance of an x, plus 8 pixels of inner
            // margin.
            return {0, 0, PanelFont::get().charactersWidth(desc.text.width) + 8, 16};
        case ControlKind::button:
        case ControlKind::boolButton:
            return {0, 0, textWidth(control.label) + 16, 20};
        case ControlKind::num:
        case ControlKind::floating:
            return {0, 0, numberWidth, 16};
        case ControlKind::miniRGB:
            return {0, 0, 128, 16};
        case ControlKind::fvec:
            return {0, 0, 3 * vectorFieldWidth + 2 * vectorFieldGap, 16};
        case ControlKind::boolean:
            return {0, 0, 14, 14};
        case ControlKind::choice: {
            int across = 0, widest = 0;
            for (const std::string& item : control.items) {
                // Each item's width is its text plus 22 pixels, with 4 between items in a row.
                // Items measuring 30 and 40 give widths 52 and 62: across is 52 + 4 + 62 = 118,
                // and a vertical choice is 62 wide and 32 high.
                const int width = textWidth(item) + 22;
                across += width + (across > 0 ? 4 : 0);
                widest = std::max(widest, width);
            }
            const int count = static_cast<int>(control.items.size());
            return desc.choice.vertical != 0 ? PanelRect{0, 0, widest, 16 * count}
                                             : PanelRect{0, 0, across, 16};
        }
        case ControlKind::popup: {
            int widest = 0;
            for (const std::string& item : control.items) {
                widest = std::max(widest, textWidth(item));
            }
            // The widest item's text plus 28 pixels.
            return {0, 0, widest + 28, 16};
        }
        case ControlKind::percent:
        case ControlKind::miniSlider:
        case ControlKind::slider:
            // The track starts at sliderTrackLeft, to the right of the number field, and runs for
            // the descriptor's width.
            return {0, 0, sliderTrackLeft + desc.range.width, 16};
        case ControlKind::itemList:
            return {0, 0, 160, 16};
        case ControlKind::listBox:
            // 15 pixels for each visible line, plus 4.
            return {0, 0, desc.listBox.width + 24, 15 * desc.listBox.visibleLines + 4};
        case ControlKind::customPopup:
            return {0, 0, desc.listBox.width + 24, 16};
        case ControlKind::area:
            return {0, 0, desc.area.width, desc.area.height};
        case ControlKind::openGL:
            // The height comes from the descriptor's range minimum.
            return {0, 0, desc.range.width, desc.range.minimum};
    }
    // A kind not listed above gets an empty hot rectangle.
    return {};
}
}  // namespace

// Below the control made last, as its frame stands now.
void placeControl(PanelControl& c, const PanelRecord& panel) {
    c.labelWidth = labelWidthOf(c);
    const PanelRect hot = hotSizeOf(c);
    // The new control stacks rowGap below the bottom of the last frame, and never above topMargin.
    // A last frame at y 8 with height 20 puts the new control at y 32.
    const int y = panel.controls.empty()
                      ? topMargin
                      : std::max(topMargin, panel.controls.back()->frame.y +
                                                panel.controls.back()->frame.height + rowGap);
    const FrameRoom room = roomOf(c, c.labelWidth);
    // For a number field with a 38 pixel label, the hot rectangle is 54×16. The frame is then 38 +
    // 54 = 92 wide and 2 + 16 + 2 = 20 high, and the hot rectangle starts at x 48, 2 below the
    // frame's top.
    c.frame = {leftMargin, y, room.left + hot.width + room.right,
               room.top + hot.height + room.bottom};
    c.hot = {leftMargin + room.left, y + room.top, hot.width, hot.height};
}

// A positive setWidth overrides the measured width. Otherwise the width is the rightmost frame
// edge plus a 10 pixel margin, and at least 200.
int PanelRecord::width() const {
    if (setWidth > 0) return setWidth;
    int right = 0;
    for (const PanelControl* control : controls) {
        right = std::max(right, control->frame.x + control->frame.width);
    }
    return std::max(200, right + 10);
}

// A positive setHeight overrides the measured height. Otherwise the height is the lowest frame
// edge plus 40, which is 40 for a panel with no controls.
int PanelRecord::height() const {
    if (setHeight > 0) return setHeight;
    int bottom = 0;
    for (const PanelControl* control : controls) {
        bottom = std::max(bottom, control->frame.y + control->frame.height);
    }
    return bottom + 40;
}
