#pragma once
// A component that writes every lifecycle call into a shared list, so tests compare the
// order of callbacks with the order they expect.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace testing_support {

inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

class Recorder : public platform::Component {
public:
    static void Describe(platform::TypeInfo<Recorder>& t) {
        t.Field("label", &Recorder::label).Method("Ping", &Recorder::Ping);
    }
    std::string label = "?";
    void Awake() override { Calls().push_back(label + ".Awake"); }
    void OnEnable() override { Calls().push_back(label + ".OnEnable"); }
    void Start() override { Calls().push_back(label + ".Start"); }
    void Update() override { Calls().push_back(label + ".Update"); }
    void LateUpdate() override { Calls().push_back(label + ".LateUpdate"); }
    void OnDisable() override { Calls().push_back(label + ".OnDisable"); }
    void OnDestroy() override { Calls().push_back(label + ".OnDestroy"); }
    void Ping() { Calls().push_back(label + ".Ping"); }
};

}  // namespace testing_support
