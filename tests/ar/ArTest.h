#pragma once
// Shared set-up of the ar tests: one temporary tree for the run (preferences, folders), and per
// test a fresh engine at 1/30 s a frame with a log capture and the XR subsystem reset.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineModules.h"
#include "ar/DinoSelectable.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"

namespace platform {
class SceneObject;
}

namespace ar_test {

// A dinosaur's tap handler for the card tests: records each selection by its object's name.
class FakeTapDino : public DinoSelectable {
public:
    static void Describe(platform::TypeInfo<FakeTapDino>& t) { t.Base<DinoSelectable>(); }
    static std::vector<std::string>& selected();
    void OnTapDino() override;
};

class ArTest : public ::testing::Test {
protected:
    ArTest();
    ~ArTest() override;

    void Load(const std::string& json);
    void Frames(int n);
    // The object at a path such as "/ImageTargets/rex/rex"; fails the test when missing.
    platform::SceneObject* At(const std::string& path);

    platform::Engine engine{platform::Engine::Options{1.f / 30.f}};
    kestrel_test::Modules modules{engine};
    platform::ScopedLogCapture log;
};

}  // namespace ar_test
