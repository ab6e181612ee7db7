// The SDL gyroscope sensor. SDL reports angular rates (radians per second about the device's
// x, y and z axes); they are integrated into the attitude once a frame.
#include <SDL.h>

#include <cmath>

#include "platform/gyro/Gyroscope.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

constexpr float kRadToDeg = 57.29577951308232f;

class SensorGyro final : public GyroBackend {
public:
    explicit SensorGyro(int deviceIndex) : index_(deviceIndex) {}
    ~SensorGyro() override { Close(); }

    std::string name() const override { return "sensor"; }
    bool available() const override { return true; }

    void SetEnabled(bool on) override {
        if (on && !sensor_) {
            sensor_ = SDL_SensorOpen(index_);
            if (!sensor_) Log::Warning(std::string("Cannot open the gyroscope sensor: ") + SDL_GetError());
        } else if (!on) {
            Close();
        }
    }

    void Update(Engine& /*engine*/, float dt) override {
        if (!sensor_) return;
        SDL_SensorUpdate();
        float v[3] = {0, 0, 0};
        if (SDL_SensorGetData(sensor_, v, 3) != 0) return;
        rate_ = Vector3(v[0] * kRadToDeg, v[1] * kRadToDeg, v[2] * kRadToDeg);
        const float angle = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) * dt;
        if (angle <= 0 || !std::isfinite(angle)) return;
        const float s = std::sin(angle / 2) / (angle / dt);
        const Quaternion step(v[0] * s, v[1] * s, v[2] * s, std::cos(angle / 2));
        attitude_ = (attitude_ * step).normalized();
    }

    Quaternion attitude() const override { return attitude_; }
    Vector3 rotationRate() const override { return rate_; }
    void SetAttitude(const Quaternion& q) override { attitude_ = q; }

private:
    void Close() {
        if (sensor_) SDL_SensorClose(sensor_);
        sensor_ = nullptr;
    }

    int index_;
    SDL_Sensor* sensor_ = nullptr;
    // The rates say nothing of where the device started: assume upright, looking ahead.
    Quaternion attitude_ = Gyroscope::AttitudeForView(Quaternion::identity);
    Vector3 rate_;
};

}  // namespace

std::unique_ptr<GyroBackend> MakeSensorGyro() {
    if (!(SDL_WasInit(SDL_INIT_SENSOR) & SDL_INIT_SENSOR) && SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return nullptr;
    const int n = SDL_NumSensors();
    for (int i = 0; i < n; ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_GYRO) return std::make_unique<SensorGyro>(i);
    return nullptr;
}

}  // namespace platform
