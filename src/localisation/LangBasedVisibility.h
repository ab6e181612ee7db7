#pragma once
// Shows the one child made for the current language (or the default one) and hides the others.
#include <map>
#include <string>
#include <vector>

#include "content/SceneRecords.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class LangBasedVisibility : public platform::Component {
public:
    static void Describe(platform::TypeInfo<LangBasedVisibility>& t);

    platform::Ref<platform::SceneObject> defaultBtn;
    std::vector<LangObjEntry> objEntries;
    std::map<std::string, LangObjEntry> entryMap;

    void Start() override;
};
