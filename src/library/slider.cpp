/*
 * Builds the row of models from the object's children, sets up the swipe control for that many
 * items, and places the models each frame. Start fills obj, and "cv" is an index into it. Update
 * carries data two ways: a changed "cv" becomes the name in "c_dino", and the control's
 * smoothValue becomes the position of each model.
 */
#include "library/slider.h"

#include <algorithm>
#include <cmath>

#include "content/LocalDataManager.h"
#include "foundation/PrefKeys.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Screen.h"
#include "platform/prefs/Prefs.h"

using platform::Prefs;
using platform::Vector3;
namespace keys = TesselKit::PrefKeys;

void slider::Describe(platform::TypeInfo<slider>& t) {
    t.Field("swipeCtrl", &slider::swipeCtrl)
        .Field("obj", &slider::obj)
        .Field("minXPos", &slider::minXPos)
        .Field("maxXPos", &slider::maxXPos)
        .Field("xDist", &slider::xDist)
        .Field("swipeSmoothFactor", &slider::swipeSmoothFactor)
        .Field("_currentContentType", &slider::_currentContentType)
        .Field("lastSelected", &slider::lastSelected);
}

void slider::Awake() {
    // Only the presence of the key counts, not its value. Start reads the result when it decides
    // whether children tagged "edu" join the row.
    if (Prefs::HasKey(keys::kCardType)) _currentContentType = CARD_TYPE::EDU;
}

void slider::Start() {
    xDist = maxXPos - minXPos;
    const bool edu = _currentContentType == CARD_TYPE::EDU || LocalDataManager::isEduMode();
    obj.clear();
    int index = 0;
    for (const auto& child : gameObject().children()) {
        const int childIndex = index++;
        if (child->CompareTag("edu") && !edu) continue;
        child->SetActive(true);
        Vector3 p = child->transform().localPosition();
        p.x = static_cast<float>(childIndex);
        child->transform().SetLocalPosition(p);
        // Skipped children take no place in obj, so "cv" and childIndex can differ: if the second
        // of three children is skipped, the third has childIndex 2 but index 1 here.
        obj.emplace_back(&child->transform());
    }
    const int count = static_cast<int>(obj.size());
    // Searches obj by name, so it has to come after the loop that fills it.
    FollowCurrentDinosaur();
    // One model has no neighbours to slide to: the row then stands still on it.
    const int last = std::max(count - 1, 0);
    if (SwipeControl* swipe = swipeCtrl.get()) {
        swipe->skipAutoSetup = true;
        swipe->clickEdgeToSwitch = false;
        swipe->maxValue = last;
        swipe->currentValue = last;
        swipe->startValue = 7;
        // The lower bound of 1 avoids a division by zero when the row has one model or none.
        swipe->partWidth = static_cast<float>(platform::Screen::width() / std::max(last, 1));
        swipe->Setup();
    }
    swipeSmoothFactor = 1.f / static_cast<float>(std::max(last, 1));
}

void slider::FollowCurrentDinosaur() {
    // The current dinosaur of the app wins over a stale or missing index, so the library opens on
    // the dinosaur last chosen anywhere (the holo scene only stores its name).
    const std::string current = Prefs::GetString(keys::kCDino);
    if (current.empty()) return;
    for (std::size_t j = 0; j < obj.size(); ++j) {
        // Empty references are passed over but still count, so j stays the model's index in the
        // row.
        if (!obj[j] || obj[j]->gameObject().name() != current) continue;
        if (!Prefs::HasKey(keys::kCv) || Prefs::GetInt(keys::kCv) != static_cast<int>(j))
            Prefs::SetInt(keys::kCv, static_cast<int>(j));
        return;
    }
}

void slider::Update() {
    const int count = static_cast<int>(obj.size());
    const int cv = Prefs::GetInt(keys::kCv);
    // lastSelected starts at -1, so the first valid index is written out even if it is 0. An index
    // outside the row leaves the stored name alone.
    if (cv >= 0 && cv < count && cv != lastSelected) {
        if (obj[static_cast<std::size_t>(cv)]) Prefs::SetString(keys::kCDino, obj[static_cast<std::size_t>(cv)]->gameObject().name());
        lastSelected = cv;
    }
    SwipeControl* swipe = swipeCtrl.get();
    if (!swipe) return;
    const float smooth = swipe->smoothValue;
    const float spacing = static_cast<float>(std::max(swipe->maxValue, 1));
    for (int i = 0; i < count; ++i) {
        platform::Transform* t = obj[static_cast<std::size_t>(i)].get();
        if (!t) continue;
        const float offset = static_cast<float>(i) - smooth;
        Vector3 world = t->position();
        // The model whose index equals smoothValue stands at minXPos. With minXPos 0, xDist 115
        // and spacing 5, the next one stands at 23 and the previous one at -23.
        world.x = minXPos + xDist * offset / spacing;
        t->SetPosition(world);
        // Read again after the world position was set; an older copy would put the previous x
        // back.
        Vector3 local = t->localPosition();
        // The lift fades with distance: 0.15 at offset 0, 0.075 at half an item, and 0 from one
        // whole item on.
        local.y = 0.15f * (1 - std::min(std::fabs(offset), 1.f));
        t->SetLocalPosition(local);
    }
}
