// What a list control of a panel shows, read as the host reads it.
#pragma once

#include <string>
#include <vector>

#include "host/panels.h"

// The names a list control shows, through its own callbacks, as the host asks for them.
inline std::vector<std::string> listedNames(const PanelControl& list) {
    std::vector<std::string> names;
    const int count = list.desc.listBox.count(list.userData);
    for (int i = 0; i < count; ++i) {
        const char* name = list.desc.listBox.name(list.userData, i);
        names.push_back(name != nullptr ? name : "(null)");
    }
    return names;
}
