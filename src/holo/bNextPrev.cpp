/*
 * Steps a stored index through DH's dinosaurs and shows the one it lands on. preKena reads the
 * index and takes the direction from the object's name, kena stores the result and switches the
 * objects, and the delayed ready lifts the wait. The index lives in the preferences, so both
 * buttons continue from the same place.
 */
#include "holo/bNextPrev.h"

#include <algorithm>

#include "foundation/PrefKeys.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/prefs/Prefs.h"

using platform::Prefs;
namespace keys = TesselKit::PrefKeys;

void bNextPrev::Describe(platform::TypeInfo<bNextPrev>& t) {
    t.Field("DH", &bNextPrev::DH)
        .Field("btn", &bNextPrev::btn)
        .Field("targetRst", &bNextPrev::targetRst)
        .Field("wait", &bNextPrev::wait)
        .Field("numDin", &bNextPrev::numDin)
        .Field("numMax", &bNextPrev::numMax)
        .Method("preKena", &bNextPrev::preKena)
        .Method("kena", &bNextPrev::kena)
        .Method("ready", &bNextPrev::ready)
        .Method("RstTransform", &bNextPrev::RstTransform);
}

void bNextPrev::Start() {
    wait = false;
    // The last index, not the count: five dinosaurs give 4. A missing or empty list gives -1,
    // which stops preKena before it steps.
    numMax = DH ? static_cast<int>(DH->dinos.size()) - 1 : -1;
}

void bNextPrev::preKena() {
    numDin = Prefs::GetInt(keys::kCv);
    if (wait || numMax < 0) return;
    // The library stores indexes of its own list; outside this one they count from its ends.
    numDin = std::clamp(numDin, 0, numMax);
    // With numMax 4, "bNext" goes from 4 to 0 and "bPrev" from 0 to 4.
    if (name() == "bNext") numDin = numDin + 1 > numMax ? 0 : numDin + 1;
    else if (name() == "bPrev") numDin = numDin - 1 < 0 ? numMax : numDin - 1;
    kena(numDin);
    wait = true;
}

void bNextPrev::kena(int i) {
    if (!DH || i < 0 || i > numMax) return;  // a stored index from another list
    Prefs::SetInt(keys::kCv, i);
    auto show = [this](int index, bool active) {
        if (auto* o = DH->dinos[static_cast<std::size_t>(index)].get()) o->SetActive(active);
    };
    show(i, true);
    const int prev = i == 0 ? numMax : i - 1;
    const int next = i == numMax ? 0 : i + 1;
    // Hiding both neighbours covers a single step either way. In a list of one, both equal i, and
    // these tests keep it shown.
    if (prev != i) show(prev, false);
    if (next != i) show(next, false);
    Invoke("ready", 0.5f);
}

void bNextPrev::RstTransform() {
    if (!targetRst) return;
    targetRst->SetLocalPosition(platform::Vector3());
    targetRst->SetLocalRotation(platform::Quaternion());
    targetRst->SetLocalScale(platform::Vector3(1, 1, 1));
}
