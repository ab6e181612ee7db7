#pragma once
// Adaptive low-pass filter: strong smoothing while a value is still, little lag while it moves.
#include <cmath>

namespace platform {

class OneEuroFilter {
public:
    struct Params {
        double minCutoffHz = 1.0;    // smoothing of a still value (lower: less jitter)
        double beta = 0.05;          // cutoff rise per unit/s of speed (higher: less lag)
        double derivativeCutoffHz = 1.0;
    };

    OneEuroFilter() = default;
    explicit OneEuroFilter(Params p) : params_(p) {}

    void Reset() { initialised_ = false; }

    // `t` in seconds; a repeated or older `t` is treated as one frame at 30 Hz.
    double Filter(double x, double t) {
        if (!initialised_) {
            initialised_ = true;
            x_ = x;
            dx_ = 0;
            t_ = t;
            return x;
        }
        double dt = t - t_;
        if (!(dt > 1e-6)) dt = 1.0 / 30.0;
        t_ = t;
        double dx = (x - x_) / dt;
        dx_ += Alpha(params_.derivativeCutoffHz, dt) * (dx - dx_);
        double cutoff = params_.minCutoffHz + params_.beta * std::abs(dx_);
        x_ += Alpha(cutoff, dt) * (x - x_);
        return x_;
    }

private:
    static double Alpha(double cutoffHz, double dt) {
        double tau = 1.0 / (2.0 * 3.14159265358979 * cutoffHz);
        return 1.0 / (1.0 + tau / dt);
    }

    Params params_;
    bool initialised_ = false;
    double x_ = 0, dx_ = 0, t_ = 0;
};

}  // namespace platform
