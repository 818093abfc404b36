// The scene file a VelaLight shader test serves (through the fixture's ServedScene): these items
// after a camera, and an ambient colour in a small frame, with one surface, "Surface", for its
// objects.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

inline std::string sceneText(const std::vector<nlohmann::json>& items,
                             const std::vector<double>& ambient = {0, 0, 0}) {
    nlohmann::json file = {{"frame", {{"width", 4}, {"height", 4}}},
                           {"ambient", ambient},
                           {"surfaces", nlohmann::json::array({{{"name", "Surface"}}})},
                           {"items", nlohmann::json::array()}};
    file["items"].push_back({{"type", "camera"}, {"name", "Camera"}});
    for (const nlohmann::json& item : items) file["items"].push_back(item);
    return file.dump();
}
