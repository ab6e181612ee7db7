#pragma once
// Lines the library's 3D models up side by side and moves them with the swipe control: the
// current model stands at minXPos, lifted a little, its neighbours beside it. Also turns the
// current index ("cv") into the current dinosaur's name ("c_dino").
#include <string>
#include <vector>

#include "foundation/CARD_TYPE.h"
#include "library/SwipeControl.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class slider : public platform::Component {
public:
    static void Describe(platform::TypeInfo<slider>& t);

    platform::Ref<SwipeControl> swipeCtrl;
    std::vector<platform::Ref<platform::Transform>> obj;
    float minXPos = 0;
    float maxXPos = 115;
    float xDist = 0;
    float swipeSmoothFactor = 1;
    CARD_TYPE _currentContentType = CARD_TYPE::SERIES_VIVO_PLUS;
    // -1 until the first frame has turned "cv" into "c_dino".
    int lastSelected = -1;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void FollowCurrentDinosaur();
};
