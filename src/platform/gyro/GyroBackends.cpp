// The backends without hardware: scripted, mouse and keys, none.
#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/gyro/Gyroscope.h"
#include "platform/input/Input.h"

namespace platform {
namespace {

class ScriptGyro final : public GyroBackend {
public:
    std::string name() const override { return "script"; }
    bool available() const override { return true; }
    Quaternion attitude() const override { return attitude_; }
    void SetAttitude(const Quaternion& q) override { attitude_ = q; }

private:
    // Held upright, looking ahead, until a script says otherwise.
    Quaternion attitude_ = Gyroscope::AttitudeForView(Quaternion::identity);
};

// Turns a view (yaw and pitch, no roll) and reports the attitude that gives it, so that the
// gyroscope cameras see what the mouse points them at.
class MouseGyro final : public GyroBackend {
public:
    static constexpr float kDegreesPerPixel = 0.25f;
    static constexpr float kKeyDegreesPerSecond = 90.f;
    static constexpr float kMaxPitch = 89.f;

    std::string name() const override { return "mouse"; }
    bool available() const override { return true; }
    void SetEnabled(bool on) override { dragging_ = dragging_ && on; }

    void Update(Engine& /*engine*/, float dt) override {
        const Vector2 mouse = Input::mousePosition();
        float dYaw = 0, dPitch = 0;
        if (Input::GetMouseButton(0)) {
            if (dragging_) {
                dYaw -= (mouse.x - last_.x) * kDegreesPerPixel;    // drag the world along
                dPitch += (mouse.y - last_.y) * kDegreesPerPixel;  // screen y runs up, pitch down
            }
            dragging_ = true;
            last_ = mouse;
        } else {
            dragging_ = false;
        }
        const float step = kKeyDegreesPerSecond * dt;
        if (Input::GetKey(KeyCode::LeftArrow)) dYaw -= step;
        if (Input::GetKey(KeyCode::RightArrow)) dYaw += step;
        if (Input::GetKey(KeyCode::UpArrow)) dPitch -= step;
        if (Input::GetKey(KeyCode::DownArrow)) dPitch += step;
        yaw_ += dYaw;
        pitch_ = std::clamp(pitch_ + dPitch, -kMaxPitch, kMaxPitch);
        rate_ = dt > 0 ? Vector3(dPitch / dt, dYaw / dt, 0) : Vector3::zero;
    }

    Quaternion attitude() const override { return Gyroscope::AttitudeForView(Quaternion::Euler(pitch_, yaw_, 0)); }
    Vector3 rotationRate() const override { return rate_; }

    void SetAttitude(const Quaternion& q) override {
        const Vector3 e = Gyroscope::ViewForAttitude(q).eulerAngles();
        yaw_ = e.y;
        pitch_ = e.x > 180 ? e.x - 360 : e.x;
        pitch_ = std::clamp(pitch_, -kMaxPitch, kMaxPitch);
    }

private:
    float yaw_ = 0, pitch_ = 0;
    bool dragging_ = false;
    Vector2 last_;
    Vector3 rate_;
};

class NoGyro final : public GyroBackend {
public:
    std::string name() const override { return "none"; }
    bool available() const override { return false; }
    Quaternion attitude() const override { return Quaternion::identity; }
};

}  // namespace

std::unique_ptr<GyroBackend> MakeScriptGyro() { return std::make_unique<ScriptGyro>(); }
std::unique_ptr<GyroBackend> MakeMouseGyro() { return std::make_unique<MouseGyro>(); }
std::unique_ptr<GyroBackend> MakeNoGyro() { return std::make_unique<NoGyro>(); }

}  // namespace platform
