// A shader of a loaded module on one sample, for benchmarks: activated, created, loaded with a
// binary block, given a frame, in a stand-in host that serves a small scene; the sample's ray
// functions answer at once, so what is timed is the shader.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "host/loader.h"
#include "host/scene.h"
#include "host/scene_services.h"
#include "host/stand_in_host.h"
#include "host/streams.h"

class BenchShader {
public:
    BenchShader(const std::string& module, const std::string& server, const std::string& sceneText,
                const std::vector<unsigned char>& block)
        : scene(parseScene(sceneText, "bench scene.json")),
          services(scene, host.globals),
          loaded(module) {
        HandlerTable table{};
        loaded.activate(shaderHandlerClass, server, 2, StandInHost::globalFunc(), &table);
        callbacks = table.shader;
        instance = callbacks.create();
        BinaryLoadStream in(block);
        callbacks.load(instance, in.record());
        callbacks.newTime(instance, 1, scene.timeOf(1));
    }
    ~BenchShader() { callbacks.destroy(instance); }
    BenchShader(const BenchShader&) = delete;
    BenchShader& operator=(const BenchShader&) = delete;

    void evaluate(ShadingSample& sample) const { callbacks.evaluate(instance, &sample); }
    ItemId item(const std::string& name) const {
        for (const Item& each : scene.items) {
            if (each.name == name) return each.id;
        }
        return nullptr;
    }

private:
    StandInHost host;
    Scene scene;
    SceneServices services;
    Module loaded;
    ShaderHandler callbacks{};
    void* instance = nullptr;
};

// Ray functions that answer at once: every point lit from straight above by white light, every
// traced ray seeing a grey that follows its direction.
inline int benchIlluminate(ItemId, const double*, double directionOut[3], double colourOut[3]) {
    directionOut[0] = 0;
    directionOut[1] = -1;
    directionOut[2] = 0;
    colourOut[0] = colourOut[1] = colourOut[2] = 1;
    return 1;
}

inline double benchTrace(const double*, const double* direction, double colourOut[3]) {
    colourOut[0] = 0.5 + 0.25 * direction[0];
    colourOut[1] = 0.5 + 0.25 * direction[1];
    colourOut[2] = 0.5 + 0.25 * direction[2];
    return 1.0;
}

inline ShadingSample benchSample() {
    ShadingSample s;
    std::memset(&s, 0, sizeof s);
    s.illuminate = benchIlluminate;
    s.trace = benchTrace;
    return s;
}
