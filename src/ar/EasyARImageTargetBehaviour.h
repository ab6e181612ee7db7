#pragma once
// The AR scene's card controller: the stack of the dinosaurs whose cards were found (most recent
// on top), the source of the spoken names, the scene's found / lost / stack-empty events, and
// whether dinosaurs stand in the turned pose.
#include <string>
#include <vector>

#include "ar/DinoSelectable.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Reflection.h"

class EasyARImageTargetBehaviour : public platform::Component {
public:
    static void Describe(platform::TypeInfo<EasyARImageTargetBehaviour>& t);

    static inline platform::Ref<EasyARImageTargetBehaviour> Instance;

    bool isDinoObjectRotated = false;
    // Bottom first; the top is the back.
    std::vector<platform::Ref<DinoSelectable>> activeDinoStack;
    platform::Ref<platform::AudioSource> voiceOverSource;
    platform::Event<> onTargetFound;
    platform::Event<> onTargetLost;
    platform::Event<> onStackEmpty;

    int StackCount() const { return static_cast<int>(activeDinoStack.size()); }
    // The dinosaurs on the stack by object name, bottom first (for dumps).
    std::vector<std::string> stackNames() const;

    void Awake() override;
    void OnDestroy() override;

    // Loads the scene at once, replacing the open ones, without the scene loader.
    void LoadScene(std::string inputString);

    // The card reactions, called by each card's ImageTargetBehaviour.
    void Push(DinoSelectable& dino);
    // Drops the dinosaurs whose cards are out of view from the top; selects the new top again or
    // reports the empty stack.
    void DropLost();

private:
    template <class V>
    void ReadBack(const V&) {
        throw platform::FieldError("is read back from the stack and cannot be set");
    }
};
