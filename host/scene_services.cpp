/*
 * Answers scene queries for modules through function tables that take no context. Each table
 * function reaches the scene through a file-level pointer to the current SceneServices, and
 * answers zeros, an empty name or no item when none is current or the id names no item of the
 * expected type. Constructing a SceneServices makes it current, keeps the one it displaced, fills
 * the scene info record with the frame size and registers the tables. Destruction restores the
 * displaced one and describes its scene again, so the objects nest. Static helpers sample keyed
 * position, rotation and light colour at a time, and summedRotationOf adds rotations up the parent
 * chain.
 */
#include "host/scene_services.h"

namespace {
// The services whose scene every table function answers from; null while none is alive.
SceneServices* current = nullptr;

// Null when no services object is current; otherwise whatever the scene's item lookup answers for
// the id.
const Item* itemOf(ItemId id) {
    return current != nullptr ? current->scene().item(id) : nullptr;
}

// Narrows the lookup to one type, so a camera's id passed to a light query is treated as no item.
const Item* itemOf(ItemId id, ItemType type) {
    const Item* item = itemOf(id);
    return item != nullptr && item->type == type ? item : nullptr;
}

// Samples a three-channel keyed value at the time and packs channels 0, 1 and 2 into x, y and z.
Vector valueAt(const Keyed<3>& keyed, double time) {
    const auto v = keyed.at(time);
    return {v[0], v[1], v[2]};
}

// A module may pass a null out, and then the value is dropped.
void put(double out[3], const Vector& v) {
    if (out != nullptr) v.get(out);
}

// Objects that are not among the scene's objects are never listed.
bool isListed(const Item& item) {
    return item.type != itemObject || item.object.listed;
}

// ---- "LW Item Info", "LW Item Info 2" ----------------------------------------------------------

ItemId firstItem(int type, ItemId) {
    // Scans the items in scene order and answers the first listed one of the type. The second
    // argument is ignored.
    if (current == nullptr) return nullptr;
    for (const Item& item : current->scene().items) {
        if (item.type == type && isListed(item)) return item.id;
    }
    return nullptr;
}

ItemId nextItem(ItemId id) {
    const Item* from = itemOf(id);
    if (from == nullptr) return nullptr;
    // current cannot be null here, because itemOf found an item.
    const auto& items = current->scene().items;
    // Takes the item's index as its offset from items.data(), so this relies on itemOf's pointer
    // lying in scene().items. The scan resumes just after it, for the same type.
    for (auto at = items.begin() + (from - items.data()) + 1; at != items.end(); ++at) {
        if (at->type == from->type && isListed(*at)) return at->id;
    }
    return nullptr;
}

ItemId parentItem(ItemId id) {
    const Item* item = itemOf(id);
    // parent is an index into items, and a negative index means the item has none.
    if (item == nullptr || item->parent < 0) return nullptr;
    return current->scene().items[item->parent].id;
}

const char* itemName(ItemId id) {
    const Item* item = itemOf(id);
    // An unknown id gets an empty string, never null.
    return item != nullptr ? item->name.c_str() : "";
}

void itemParam(ItemId id, int code, double time, double out[3]) {
    const Item* item = itemOf(id);
    Vector value;
    // Only the rotation and world-position codes answer. Any other code or an unknown id leaves
    // the default Vector. Rotation here is the item's own, not summed over its parents.
    if (item != nullptr && code == itemRotation) value = SceneServices::rotationOf(*item, time);
    if (item != nullptr && code == itemWorldPosition)
        value = SceneServices::positionOf(*item, time);
    put(out, value);
}

// The slots in table order. Null slots are queries this host does not answer, and both item info
// globals share this one table.
LWItemInfo itemInfo{firstItem, nextItem, nullptr, nullptr,  parentItem,
                    nullptr,   nullptr,  nullptr, itemName, itemParam};

// ---- "LW Light Info", "LW Light Info 2" --------------------------------------------------------

void ambient(double, double out[3]) {
    // The time is ignored, because ambient is one fixed value.
    put(out, current != nullptr ? current->scene().ambient : Vector());
}

int lightType(ItemId id) {
    const Item* light = itemOf(id, itemLight);
    // 0 answers for an id that is no light.
    return light != nullptr ? light->light.type : 0;
}

void lightColour(ItemId id, double time, double out[3]) {
    const Item* light = itemOf(id, itemLight);
    put(out, light != nullptr ? SceneServices::colourOf(*light, time) : Vector());
}

int lightFlags(ItemId id) {
    const Item* light = itemOf(id, itemLight);
    return light != nullptr ? light->light.flags : 0;
}

double lightRange(ItemId id) {
    const Item* light = itemOf(id, itemLight);
    return light != nullptr ? light->light.range : 0;
}

// Both light info globals share this table, and its null slots go unanswered.
LightInfoFuncs lightInfo{ambient, lightType, lightColour, nullptr, nullptr, lightFlags, lightRange};

// ---- "LW Camera Info" --------------------------------------------------------------------------

double cameraZoom(ItemId id, double time) {
    const Item* camera = itemOf(id, itemCamera);
    // The zoom is channel 0 of the keyed value at that time.
    return camera != nullptr ? camera->camera.zoom.at(time)[0] : 0;
}

CameraInfoFuncs cameraInfo{cameraZoom};

// ---- "LW Scene Info", "LW Scene Info 2": a record, zero but for the frame size ------------------

SceneInfoRecord sceneInfo{};

// Resets the record to zeros and then fills only the frame size, so a null services leaves it
// zeroed. It runs on construction and destruction, so the record follows the current scene.
void describe(const SceneServices* services) {
    sceneInfo = {};
    if (services == nullptr) return;
    sceneInfo.frameWidth = services->scene().width;
    sceneInfo.frameHeight = services->scene().height;
}
}  // namespace

SceneServices::SceneServices(const Scene& scene, GlobalRegistry& globals)
    : served(scene), previous(current) {
    // The globals below point at file-level tables, so they stay valid whichever services object
    // is current.
    current = this;
    describe(this);
    globals.provide(itemInfoGlobal, &itemInfo);
    globals.provide(itemInfo2Global, &itemInfo);
    globals.provide(lightInfoGlobal, &lightInfo);
    globals.provide(lightInfo2Global, &lightInfo);
    globals.provide(cameraInfoGlobal, &cameraInfo);
    globals.provide(sceneInfoGlobal, &sceneInfo);
    globals.provide(sceneInfo2Global, &sceneInfo);
}

SceneServices::~SceneServices() {
    // Hands back to the displaced services and describes its scene, or zeroes the record when
    // there is none.
    current = previous;
    describe(current);
}

Vector SceneServices::positionOf(const Item& item, double time) {
    return valueAt(item.position, time);
}

Vector SceneServices::rotationOf(const Item& item, double time) {
    return valueAt(item.rotation, time);
}

Vector SceneServices::colourOf(const Item& light, double time) {
    return valueAt(light.light.colour, time);
}

Vector SceneServices::summedRotationOf(const Item& item, double time) const {
    Vector sum;
    // Follows parent indices until a negative one, adding each item's own rotation. For example,
    // (0.1, 0, 0) under a parent at (0.2, 0, 0.5) sums to (0.3, 0, 0.5).
    for (const Item* at = &item; at != nullptr;
         at = at->parent >= 0 ? &served.items[at->parent] : nullptr) {
        sum += rotationOf(*at, time);
    }
    return sum;
}
