// VelaWorkbench_Distortion: a lens. Each sample's direction from the camera is taken into the
// camera's space, its sideways part scaled by 1 plus ("Barrel") or minus ("Pin-Cushion") a
// quarter of the amount times the square of the tangent of its angle off the view axis, and the
// scene is traced from the camera along the bent direction. The amount may be animated; its
// envelope is read at the frame number.
#include <cmath>

#include "library/envelope_ref.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/scene_helpers.h"
#include "library/settings_io.h"
#include "library/text.h"
#include "library/vector.h"
#include "water/crossing_list.h"
#include "workbench/camera_trace.h"
#include "workbench/distortion.h"
#include "workbench/workbench.h"

namespace {

constexpr int distortionLineLength = 256;

// The suite's radians-to-degrees factor, a little larger than 180 / pi. Kept as it is, so that
// a turned camera bends its rays as it always has.
constexpr double degreesPerRadian = 57.295827908797776;

// ---- Instance record --------------------------------------------------------------------------

class DistortionShader : public DistortionSettings {
public:
    explicit DistortionShader(GlobalFunc* gf) : DistortionSettings(gf), globalFunc(gf) {
        takeTurns();
    }

    void copyFrom(const DistortionShader& from);
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    void newTime(int frame, double time);
    void evaluate(ShadingSample& s) const;

    // Per frame. Until the first new-time: the stored amount, a camera at the origin, unturned.
    float currentAmount = 1.0f;
    double cameraPosition[3] = {0, 0, 0};
    double cameraRotation[3] = {0, 0, 0};  // heading, pitch, bank in degrees

private:
    // The sine and cosine of one turn, as the Degrees turns of Vector take them.
    struct Turn {
        double s, c;
        explicit Turn(double degrees = 0)
            : s(std::sin(Vector::radians(degrees))), c(std::cos(Vector::radians(degrees))) {}
    };
    // The camera's turns into its space (by minus each angle) and back, once per frame rather
    // than six times a sample.
    void takeTurns();

    Turn into[3];
    Turn back[3];
    GlobalFunc* const globalFunc;
};

void DistortionShader::copyFrom(const DistortionShader& from) {
    if (&from == this) return;
    amount = from.amount;
    type = from.type;
    comment = from.comment;
    amountEnvelope = from.amountEnvelope;
    currentAmount = from.currentAmount;
    for (int i = 0; i < 3; ++i) {
        cameraPosition[i] = from.cameraPosition[i];
        cameraRotation[i] = from.cameraRotation[i];
    }
    takeTurns();
}

// ---- Settings block: save, then load, record for record ---------------------------------------

// "amount type envelope-flag", the comment alone (no "//"), the envelope's block: text lines of
// 256 bytes.
void DistortionShader::save(const SaveStream* out) const {
    LineWriter line(out);
    line << amount << int{type} << amountEnvelope.hasEnvelope();
    line.send(distortionLineLength);
    line.text(comment).send(distortionLineLength);
    amountEnvelope.save(out);
}

void DistortionShader::load(const LoadStream* in) {
    LineReader line(in);
    // A flag the values line does not reach counts as 0: no envelope block is read for it.
    short hasEnvelope = 0;
    if (line.next(distortionLineLength).ended()) return;
    line >> amount >> type >> hasEnvelope;
    // The comment has a record of its own, read whatever the values line held. A block cut
    // short keeps what it no longer holds.
    if (line.next(distortionLineLength).ended()) return;
    comment = line.firstLine();
    amountEnvelope.loadWhen(hasEnvelope != 0, in);
}

// ---- Callbacks and their table ----------------------------------------------------------------

using Distortion = ShaderCallbacks<DistortionShader>;

const char* describe(void*) {
    return distortionDescription;
}

const ShaderHandler distortionCallbacks = {
    Distortion::create,   Distortion::destroy,  Distortion::copy, Distortion::load,
    Distortion::save,     nullCallback,         emptyFunction,    Distortion::newTime,
    Distortion::evaluate, workbenchShaderFlags, describe};

// ---- Algorithm: the frame's amount and camera -------------------------------------------------

void DistortionShader::newTime(int frame, double time) {
    currentAmount = amount;
    if (amountEnvelope.hasEnvelope()) {
        // At the frame number, not at the time: keys are set in frames.
        double value = amount;
        amountEnvelope.evaluate(static_cast<double>(frame), value);
        if (std::isfinite(value)) currentAmount = static_cast<float>(value);
    }
    // Without the item queries the camera keeps its place, and stands unturned.
    const auto* items =
        static_cast<const LWItemInfo*>(globalFunc(itemInfo2Global, globalTransient));
    const ItemId camera = items != nullptr ? items->first(itemCamera, nullptr) : nullptr;
    if (camera != nullptr) items->param(camera, itemWorldPosition, time, cameraPosition);
    for (double& angle : cameraRotation) angle = 0;
    sumRotation(globalFunc, camera, time, cameraRotation);
    for (double& angle : cameraRotation) angle *= degreesPerRadian;
    takeTurns();
    CrossingList::clear();
}

void DistortionShader::takeTurns() {
    for (int i = 0; i < 3; ++i) {
        into[i] = Turn(-cameraRotation[i]);
        back[i] = Turn(cameraRotation[i]);
    }
}

// ---- Algorithm: one sample --------------------------------------------------------------------

// A direction a ray can be traced along.
bool traceable(const Vector& d) {
    const double length = d.length();
    return length > 0 && std::isfinite(length);
}

void DistortionShader::evaluate(ShadingSample& s) const {
    if (!isSceneObject(globalFunc, s.objectId)) return;
    Vector v(s.worldPosition[0] - cameraPosition[0], s.worldPosition[1] - cameraPosition[1],
             s.worldPosition[2] - cameraPosition[2]);
    // A point at the camera, or at no finite place, gives no ray at all.
    if (!traceable(v)) return;
    v.normalize();

    // Into camera space: about Y by minus the heading, X by minus the pitch, Z by minus the bank.
    enum { heading, pitch, bank };
    Vector c = v;
    c.rotateY(&into[heading].s, &into[heading].c)
        .rotateX(&into[pitch].s, &into[pitch].c)
        .rotateZ(&into[bank].s, &into[bank].c);

    // A point square to the view axis has no tangent: its ray goes undistorted, as does any
    // that the scaling takes out of range.
    const double r = std::abs(std::sqrt(c.x * c.x + c.y * c.y) / c.z);
    Vector w = v;
    if (c.z != 0 && std::isfinite(r)) {
        const double e = currentAmount * r * r * 0.25;
        const double k = type == barrel ? 1 + e : 1 - e;
        Vector bent(k * c.x, k * c.y, c.z);
        // And back: about Z by the bank, X by the pitch, Y by the heading.
        bent.rotateZ(&back[bank].s, &back[bank].c)
            .rotateX(&back[pitch].s, &back[pitch].c)
            .rotateY(&back[heading].s, &back[heading].c);
        if (traceable(bent)) {
            bent.normalize();
            w = bent;
        }
    }
    showCameraRay(s, cameraPosition, w);
}

}  // namespace

DistortionSettings& distortionSettings(void* instance) {
    return *static_cast<DistortionShader*>(instance);
}

// ---- Activation: the only names that leave this file ------------------------------------------

int activateDistortionHandler(int version, GlobalFunc* globalFunc, void* local,
                              void* /*serverData*/) {
    return activateHandler(acceptsExactly(2), version, globalFunc, local, &distortionCallbacks);
}
