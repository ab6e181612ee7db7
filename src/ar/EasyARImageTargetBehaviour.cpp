/*
 * Keeps the stack of found dinosaurs in step with the cards. Push adds on top; DropLost removes
 * inactive ones from the top, then either selects the dinosaur now on top or raises onStackEmpty.
 */
#include "ar/EasyARImageTargetBehaviour.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"

// The stack and its count are registered as properties whose setter throws FieldError, so they can
// be read but not set.
void EasyARImageTargetBehaviour::Describe(platform::TypeInfo<EasyARImageTargetBehaviour>& t) {
    t.Field("isDinoObjectRotated", &EasyARImageTargetBehaviour::isDinoObjectRotated)
        .Field("voiceOverSource", &EasyARImageTargetBehaviour::voiceOverSource)
        .Field("onTargetFound", &EasyARImageTargetBehaviour::onTargetFound)
        .Field("onTargetLost", &EasyARImageTargetBehaviour::onTargetLost)
        .Field("onStackEmpty", &EasyARImageTargetBehaviour::onStackEmpty)
        .Property<int>("StackCount", &EasyARImageTargetBehaviour::StackCount, &EasyARImageTargetBehaviour::ReadBack<int>)
        .Property<std::vector<std::string>>("activeDinoStack", &EasyARImageTargetBehaviour::stackNames,
                                            &EasyARImageTargetBehaviour::ReadBack<std::vector<std::string>>)
        .Method("LoadScene", &EasyARImageTargetBehaviour::LoadScene);
}

void EasyARImageTargetBehaviour::Awake() {
    // The first controller to wake stays the shared one, and only that one clears the reference
    // when destroyed.
    if (!Instance) Instance = this;
    platform::Time::SetTargetFrameRate(30);
}

void EasyARImageTargetBehaviour::OnDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

std::vector<std::string> EasyARImageTargetBehaviour::stackNames() const {
    std::vector<std::string> out;
    for (const auto& d : activeDinoStack) out.push_back(d ? d->gameObject().name() : std::string("(gone)"));
    return out;
}

void EasyARImageTargetBehaviour::LoadScene(std::string inputString) {
    platform::Engine::Current().scenes().LoadScene(inputString, 0);
}

void EasyARImageTargetBehaviour::Push(DinoSelectable& dino) { activeDinoStack.emplace_back(&dino); }

void EasyARImageTargetBehaviour::DropLost() {
    // Only the top is looked at: entries of other lost cards wait below until they reach it.
    while (!activeDinoStack.empty()) {
        // An entry may refer to a destroyed dinosaur, which is dropped like an inactive one. With
        // A, B, C on the stack and B and C inactive, C and B go and A is selected.
        DinoSelectable* top = activeDinoStack.back().get();
        if (top && top->gameObject().activeInHierarchy()) break;
        activeDinoStack.pop_back();
    }
    if (activeDinoStack.empty()) {
        onStackEmpty.Invoke();
        platform::Log::Info("OnStackEmpty");
    } else {
        // The loop stopped at a living, active top, so this reference is not null.
        activeDinoStack.back()->OnTapDino();
    }
}
