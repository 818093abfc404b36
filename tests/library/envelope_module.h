// What the envelope test module serves: one colour setting bound to an EnvelopeRef, as a shader
// with its settings block and a panel with an "E" button.
#pragma once

constexpr char envelopeShaderName[] = "VelaTest_Envelope";
// The constant colour a shader without an envelope shows.
constexpr double envelopeShaderConstant[3] = {0.1, 0.2, 0.3};
// The panel's warning after an edit, sent only by a panel whose setting had no envelope yet.
constexpr char envelopeEditedWarning[] = "colour envelope edited";
constexpr char envelopeEditorTitle[] = "Test Colour";
