#pragma once
// Shared set-up of the ar tests: one temporary tree for the run (preferences, folders), and per
// test a fresh engine at 1/30 s a frame with a log capture and the XR subsystem reset.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AllTypes.h"
#include "ar/DinoSelectable.h"
#include "support/SceneFixture.h"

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

class ArTest : public kestrel_test::SceneFixture {
protected:
    kestrel_test::AllTypes types;
    ArTest();
    ~ArTest() override;

    void Load(const std::string& json);
    // The object at a path such as "/ImageTargets/rex/rex"; fails the test when missing.
    platform::SceneObject* At(const std::string& path);
};

}  // namespace ar_test
