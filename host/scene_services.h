// The scene queries a host answers, served from a Scene: "LW Item Info" and "LW Item Info 2",
// "LW Light Info" and "LW Light Info 2", "LW Camera Info", "LW Scene Info" and "LW Scene Info 2".
//
// The tables' functions take no context: they reach the scene of the services object that is
// current, and answer zeros (an empty name, no item) when none is, or when the id they are given
// is no item of its kind.
#pragma once

#include "host/globals.h"
#include "host/scene.h"

class SceneServices {
public:
    // Provides every table in `globals`; the scene must outlive this object.
    SceneServices(const Scene& scene, GlobalRegistry& globals);
    ~SceneServices();
    SceneServices(const SceneServices&) = delete;
    SceneServices& operator=(const SceneServices&) = delete;

    const Scene& scene() const { return served; }

    // An item's world position and its own rotation at a time; zeros for no item.
    static Vector positionOf(const Item& item, double time);
    static Vector rotationOf(const Item& item, double time);
    // A light's colour at a time.
    static Vector colourOf(const Item& light, double time);
    // The rotation of an item added up over it and its parents, as the effects add it.
    Vector summedRotationOf(const Item& item, double time) const;

private:
    const Scene& served;
    SceneServices* previous = nullptr;
};
