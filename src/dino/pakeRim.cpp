/*
 * Counts middle-button releases and swaps the target's material on the third. A first or second
 * release restarts the 0.75 s timer to tunggu, and nothing counts while mainCtrl::onBook is set.
 */
#include "dino/pakeRim.h"

#include <string>

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "ui/mainCtrl.h"

void pakeRim::Describe(platform::TypeInfo<pakeRim>& t) {
    t.Field("target", &pakeRim::target)
        .Field("matsNorm", &pakeRim::matsNorm)
        .Field("matsRim", &pakeRim::matsRim)
        .Method("tunggu", &pakeRim::tunggu);
}

void pakeRim::tunggu() {
    platform::Log::Warning("done");
    count_ = 0;
}

void pakeRim::Update() {
    if (mainCtrl::onBook || !platform::Input::GetMouseButtonUp(2)) return;
    ++count_;
    platform::Log::Warning(std::to_string(count_));
    CancelInvoke("tunggu");
    if (count_ < 3) {
        Invoke("tunggu", 0.75f);
        return;
    }
    count_ = 0;
    const auto& mats = rim_ ? matsNorm : matsRim;
    // rim_ flips only together with a material change, so an empty list or a missing target leaves
    // the next swap the same.
    if (target && !mats.empty()) {
        target->SetSharedMaterial(mats.front());
        rim_ = !rim_;
    }
}
