// One input as the card sizes file (a card folder without pictures), a material, an animation
// clip and an animator controller: each either reads or refuses, never crashes.
#include <cstdint>
#include <filesystem>
#include <string>

#include "../common/FuzzSupport.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Resources.h"
#include "platform/graphics/Material.h"
#include "platform/tracking/TrackingService.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::Quiet();
    platform::AnimationClip::RegisterLoader();
    platform::AnimatorController::RegisterLoader();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto cards = fuzz_support::Scratch() / "cards";
    std::filesystem::create_directories(cards);
    fuzz_support::WriteScratch("cards/targets.json", data, size);
    {
        platform::TrackingService service;
        (void)service.AddTargetsFromFolder(cards, 0.063);
    }
    (void)platform::Resources::LoadFromBytes(typeid(platform::Material), ".mat", bytes, "fuzz.mat");
    (void)platform::Resources::LoadFromBytes(typeid(platform::AnimationClip), ".json", bytes, "fuzz");
    (void)platform::Resources::LoadFromBytes(typeid(platform::AnimatorController), ".json", bytes, "fuzz");
    return 0;
}
