#pragma once
// Shows one dinosaur of the holo scene at a time, starting with the app's current dinosaur
// ("c_dino"), and steps to the next or previous one by name, wrapping at both ends.
#include <string>
#include <utility>
#include <vector>

#include "content/DinoEntry.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class dinoHolo : public platform::Component {
public:
    static void Describe(platform::TypeInfo<dinoHolo>& t);

    // Object whose children are the dinosaurs, in order.
    platform::Ref<platform::SceneObject> dinoRoot;
    // The dinosaurs by index, for the index-based buttons.
    std::vector<platform::Ref<platform::SceneObject>> dinos;
    // Name -> entry, in the order added.
    std::vector<std::pair<std::string, TesselKit::Assets::DinoEntry>> dinoMap;
    bool eduMode = false;

    void NextDino() { Step(+1); }
    void PrevDino() { Step(-1); }
    // Position of a name in dinoMap, -1 when absent.
    int IndexOf(const std::string& name) const;

    void Start() override;

private:
    void Step(int direction);
};
