#pragma once
// A collider button that loads a scene: a press arms it, dragging off disarms it, and a release
// on it while armed loads SCName.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class swScene : public platform::Component {
public:
    static void Describe(platform::TypeInfo<swScene>& t);

    std::string SCName;
    bool prsd = false;

    void SWSC(std::string s);
    void OnPress() override;
    void OnDragOff() override;
    void OnRelease() override;
};
