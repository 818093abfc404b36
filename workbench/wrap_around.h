// VelaWorkbench_WrapAround's one setting, which its panel edits.
#pragma once

#include "library/text.h"

constexpr char wrapAroundDescription[] = "VelaWorkbench WrapAround";

// The comment of the WrapAround instance the host hands its panel.
String& wrapAroundComment(void* instance);
