// What the render tests' own module records of the host's calls, in plain fixed arrays so that the
// test program can read it across the module boundary. The module's Global server
// "RenderTest_Log" (version 1) answers its address.
//
// Each instance is configured by its settings block, binary words: a tag naming the instance in
// the log, its flags, an action, then up to twelve float parameters, a 256-byte comment and an
// ImageMap block. Without a block the tag,
// flags and action are 0: the instance only records.
#pragma once

#include <cstdint>

#include "library/host_interface.h"

enum RenderTestAction : int {
    actionRecord = 0,
    // Parameters: pairs of (byte offset, value); each value is written as a double at its offset.
    actionWrite = 1,
    actionClearShade = 2,
    actionMoveAndRestorePosition = 3,
    // Calls the four ray functions from the sample's world position; see RayResults.
    actionRays = 4,
    // Traces back towards the sample's ray source, to see how deep rays nest.
    actionTraceBack = 5,
    // Displacement: adds parameter 0 to every point's second component.
    actionLift = 6,
    // Pixel filter: reads the depth too, into depthRead.
    actionReadDepth = 7,
    // Probes from the sample's world position to the point of parameters 0..2 through the
    // "VelaTools_Services" global; see ProbeResults.
    actionProbe = 8,
    // Notes whether a probe is in flight while the shader runs (a marked surface's second shader).
    actionNoteProbe = 9,
};

constexpr char renderTestLogGlobal[] = "RenderTest_Log";

// The shader's panel (its "ShaderInterface"): one control of every kind, in the order of the
// host's kind names, and a button that opens a second panel. On OK it reads its controls back:
// "Float:" into parameter 0, "Percent:" 1, "Num:" 2, "Bool:" 3, "Choice:" 4, "Colour:" 5 to 7,
// "Vector:" 8 to 10, "Mini slider:" 11, and "Edit:" into the comment; it opens with those values.
// After them a button made by ImageMap::makeButton opens the "Image Map" panel on the instance's
// ImageMap, whose block the instance's follows its comment with.
constexpr char renderTestPanelTitle[] = "Render Test v1.0";
constexpr char renderTestTextureButton[] = "Texture...";
// The second panel, opened from "Nested...": its "Tag:" starts at "Num:"'s value and, on OK, puts
// its own back into "Num:".
constexpr char renderTestNestedTitle[] = "Render Test Nested v1.0";
constexpr int renderTestPanelControls = 20;

struct RenderTestLog {
    static constexpr int mostCalls = 256;
    static constexpr int callLength = 64;
    static constexpr int mostSamples = 64;

    // "create 1", "load 1", "init 1", "newTime 1 2 0.5", "evaluate 1", "cleanup 1", "destroy 1",
    // "flags 1", "process 1": the tag after the call. Evaluate is logged once after each new-time.
    int calls;
    char call[mostCalls][callLength];

    // Every sample as its shader was handed it, up to mostSamples.
    int samples;
    struct Sample {
        int tag;
        ShadingSample given;
    } sample[mostSamples];

    // The latest run of actionRays, from a point P in direction D given by parameters 0..2.
    struct RayResults {
        int runs;
        double castAlong;       // cast(P, D)
        double castScaled;      // cast(P, 3 D): the distance does not depend on D's length
        double castBack;        // cast(P, -D)
        double castJustBefore;  // cast(P - 1e-7 D, D): a surface that near is passed over
        double traceAlong;      // trace(P, D)
        double traceColour[3];
        double traceBack;  // trace(P, -D)
        double traceBackColour[3];
        double shadeAlong;  // shade(P, D, record)
        ShadingSample shaded;
        double shadeBack;        // shade(P, -D, record filled with 0x5A bytes)
        int shadeBackUntouched;  // 1 when that record kept its bytes
        int lights;              // illuminate of each light in scene order, at most 4
        int lit[4];
        double lightDirection[4][3];
        double lightColour[4][3];
    } rays;

    // actionTraceBack: the deepest nesting of evaluate calls, and trace's answer at the deepest.
    int nesting;
    int deepestNesting;
    double deepestTrace;

    // Pixel filter with actionReadDepth: the depth of the latest pixel read.
    float depthRead;

    // actionProbe on the pixels of one row (pixelY = parameter 3), by pixelX, and actionNoteProbe.
    struct ProbeResults {
        int served;         // 1 when the global answered
        int answer[4];      // 1 marked surface in between, 0 not, -1 not probed
        float distance[4];  // what the probe wrote to its out, -1 when it wrote nothing
        int activeOutside;  // probes that saw a probe in flight around their own call
        int notedInFlight;  // actionNoteProbe calls while a probe was in flight
        int notedOtherwise;
    } probes;

    // Displacement: points seen since the last new-time, and the first of them.
    int points;
    double firstPoint[3];

    // The panel: every callback its controls and the panel itself were called with, in order.
    static constexpr int mostPanelCalls = 512;
    struct PanelCallback {
        int control;         // creation index; -1 the panel's own draw callback
        std::intptr_t data;  // the user data handed over: each control's is its index + 1
        int mode;            // the draw mode; -1 an event, -2 a list's count, -3 a list's name
    };
    int panelCalls;
    PanelCallback panelCall[mostPanelCalls];
    std::intptr_t panelControl[renderTestPanelControls];  // what addControl answered, in order
    int openAnswer;                                       // the panel's blocking open
    int nestedAnswer;  // the second panel's, or -2 when it never opened
};
