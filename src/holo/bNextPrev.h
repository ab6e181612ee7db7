#pragma once
// A 3D next or previous button of the holo scene (its object is named "bNext" or "bPrev"): steps
// the index "cv" through the scene's dinosaurs, wrapping, at most one step every half second.
#include "holo/dinoHolo.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Button.h"

class bNextPrev : public platform::Component {
public:
    static void Describe(platform::TypeInfo<bNextPrev>& t);

    platform::Ref<dinoHolo> DH;
    platform::Ref<platform::Button> btn;
    platform::Ref<platform::Transform> targetRst;
    bool wait = false;
    int numDin = 0;
    int numMax = 0;

    void preKena();
    void kena(int i);
    void ready() { wait = false; }
    void RstTransform();

    void Start() override;
};
