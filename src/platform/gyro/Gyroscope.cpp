/*
 * Routes gyroscope calls to the one backend installed for the process and converts between device
 * attitudes and view rotations. Install puts a backend in place, still disabled, and hooks it into
 * the engine's input stage; after SetEnabled(true) the hook updates it each frame and attitude()
 * reports its value. The gyro script step goes through the same SetAttitude as other callers.
 * Uninstall, also run at engine shutdown, returns the shared state to empty.
 */
#include "platform/gyro/Gyroscope.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/script/ScriptRunner.h"

namespace platform {
namespace {

// enabled is true only while backend is set, which lets attitude() and rotationRate() use the
// backend without a null check. A hook of 0 means there is none to remove.
struct State {
    std::unique_ptr<GyroBackend> backend;
    Engine* engine = nullptr;
    int hook = 0;
    bool enabled = false;
};

State& S() {
    static State s;
    return s;
}

// Functions, not globals: the axes are constants of another file.
Quaternion DeviceToView() { return Quaternion::AngleAxis(90, Vector3(1, 0, 0)); }
Quaternion ScreenRoll() { return Quaternion::AngleAxis(180, Vector3(0, 0, 1)); }

bool IsNumberList(const nlohmann::json& v, std::size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (const auto& e : v)
        if (!e.is_number() || !std::isfinite(e.get<double>())) return false;
    return true;
}

Quaternion FromList(const nlohmann::json& v) {
    return Quaternion(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>());
}

Quaternion EulerFrom(const nlohmann::json& v) {
    return Quaternion::Euler(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
}

// Accepts exactly the shapes RunStep can read. The "gyro" key must be present, since the const
// lookup does not check for it.
void ValidateStep(const nlohmann::json& s) {
    const auto& g = s["gyro"];
    if (IsNumberList(g, 4)) {
        const double n = std::sqrt(g[0].get<double>() * g[0].get<double>() + g[1].get<double>() * g[1].get<double>() +
                                   g[2].get<double>() * g[2].get<double>() + g[3].get<double>() * g[3].get<double>());
        // A zero quaternion has no direction to normalise. Other lengths pass: [0, 0, 0, 2] has
        // length 2 and RunStep scales it to [0, 0, 0, 1].
        if (n < 1e-6) throw ScriptError("gyro: a quaternion [x, y, z, w] must not be zero");
        return;
    }
    // The size check refuses an object with both keys, which would be ambiguous.
    if (g.is_object() && g.size() == 1 && (g.contains("euler") || g.contains("view"))) {
        const auto& e = g.contains("euler") ? g["euler"] : g["view"];
        if (IsNumberList(e, 3)) return;
    }
    throw ScriptError("gyro takes a quaternion [x, y, z, w], {\"euler\": [x, y, z]} or {\"view\": [x, y, z]}");
}

int RunStep(const nlohmann::json& s, ScriptRunner&) {
    const auto& g = s["gyro"];
    Quaternion q;
    // A list and "euler" give the device attitude directly; "view" gives where the camera should
    // look and is converted. The last branch relies on ValidateStep having ruled out other keys.
    if (g.is_array()) q = FromList(g).normalized();
    else if (g.contains("euler")) q = EulerFrom(g["euler"]);
    else q = Gyroscope::AttitudeForView(EulerFrom(g["view"]));
    if (!Gyroscope::SetAttitude(q)) throw ScriptError("gyro: this run has no gyroscope (backend " + Gyroscope::backendName() + ")");
    return 0;
}

}  // namespace

bool Gyroscope::IsSupported() { return S().backend && S().backend->available(); }
bool Gyroscope::enabled() { return S().enabled; }

void Gyroscope::SetEnabled(bool on) {
    // With no backend, on becomes false and equals enabled, so the next line returns before the
    // backend is dereferenced.
    if (!IsSupported()) on = false;
    if (S().enabled == on) return;
    S().enabled = on;
    S().backend->SetEnabled(on);
}

Quaternion Gyroscope::attitude() { return S().enabled ? S().backend->attitude() : Quaternion::identity; }
Vector3 Gyroscope::rotationRate() { return S().enabled ? S().backend->rotationRate() : Vector3::zero; }

bool Gyroscope::SetAttitude(const Quaternion& q) {
    if (!IsSupported()) return false;
    // Reaches the backend even while disabled; attitude() keeps returning identity until
    // SetEnabled(true).
    S().backend->SetAttitude(q.normalized());
    return true;
}

Quaternion Gyroscope::AttitudeForView(const Quaternion& view) {
    // Solves view = DeviceToView * attitude * ScreenRoll for the attitude, hence the inverses on
    // the outer sides in the same order. Quaternion products do not commute, so changing one of
    // these two functions means changing the other.
    return (Quaternion::Inverse(DeviceToView()) * view * Quaternion::Inverse(ScreenRoll())).normalized();
}

Quaternion Gyroscope::ViewForAttitude(const Quaternion& a) { return (DeviceToView() * a * ScreenRoll()).normalized(); }

void Gyroscope::Install(Engine& engine, std::unique_ptr<GyroBackend> backend) {
    Uninstall();
    RegisterScriptStep();
    State& s = S();
    s.backend = backend ? std::move(backend) : MakeNoGyro();
    s.engine = &engine;
    // The hook looks the backend up on each run instead of capturing it. The delta is what
    // SensorGyro integrates over and MouseGyro scales its key speed by: 90 degrees per second over
    // 1/60 s turns 1.5 degrees.
    s.hook = engine.AddHook(FrameStage::Input, [&engine] {
        State& st = S();
        if (st.enabled && st.backend) st.backend->Update(engine, engine.clock().unscaledDeltaTime);
    });
    engine.AtShutdown([e = &engine] {
        // An engine shutting down must not drop a backend since installed for another one. After
        // repeated installs on one engine, the first callback clears the engine pointer and the
        // rest do nothing.
        if (S().engine == e) {
            S().engine = nullptr;  // the engine removes its own hooks
            S().hook = 0;
            Uninstall();
        }
    });
}

void Gyroscope::Install(Engine& engine, GyroDeviceKind kind, bool windowed) {
    std::unique_ptr<GyroBackend> b;
    switch (kind) {
        case GyroDeviceKind::Sensor:
            b = MakeSensorGyro();
            if (!b) Log::Warning("No gyroscope sensor found; the gyroscope follows the mouse and arrow keys");
            if (!b) b = MakeMouseGyro();
            break;
        case GyroDeviceKind::Mouse: b = MakeMouseGyro(); break;
        case GyroDeviceKind::Script: b = MakeScriptGyro(); break;
        case GyroDeviceKind::None: b = MakeNoGyro(); break;
        case GyroDeviceKind::Auto:
            // Without a window the script backend is chosen even if a sensor exists. Unlike
            // Sensor, falling back to the mouse here logs no warning.
            if (windowed) {
                b = MakeSensorGyro();
                if (!b) b = MakeMouseGyro();
            } else {
                b = MakeScriptGyro();
            }
            break;
    }
    Install(engine, std::move(b));
}

void Gyroscope::Uninstall() {
    State& s = S();
    // The engine must still be alive here, which is why the shutdown callback clears the pointer
    // first.
    if (s.engine && s.hook) s.engine->RemoveHook(s.hook);
    // Must come before the reset, so the backend hears that it is switched off; SensorGyro closes
    // its device then.
    if (s.backend && s.enabled) s.backend->SetEnabled(false);
    s.backend.reset();
    s.engine = nullptr;
    s.hook = 0;
    s.enabled = false;
}

std::string Gyroscope::backendName() { return S().backend ? S().backend->name() : "none"; }

GyroDeviceKind Gyroscope::KindFromName(const std::string& name, bool* ok) {
    if (ok) *ok = true;
    if (name == "auto" || name.empty()) return GyroDeviceKind::Auto;
    if (name == "sensor") return GyroDeviceKind::Sensor;
    if (name == "mouse") return GyroDeviceKind::Mouse;
    if (name == "script") return GyroDeviceKind::Script;
    if (name == "none") return GyroDeviceKind::None;
    if (ok) *ok = false;
    return GyroDeviceKind::Auto;
}

void Gyroscope::RegisterScriptStep() {
    // The static initialiser runs once per process, so repeated installs register the step a
    // single time. The comma expression only supplies a value for done.
    static const bool done = (ScriptRunner::RegisterStep("gyro", ValidateStep, RunStep), true);
    (void)done;
}

}  // namespace platform

