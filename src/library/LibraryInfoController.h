#pragma once
// The information panel of the selected library item: its name, its description and its
// further lines, from the scene's mainInfo.
#include <vector>

#include "library/mainInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class LibraryInfoController : public platform::Component {
public:
    static void Describe(platform::TypeInfo<LibraryInfoController>& t);

    // The first instance created (null once it is gone).
    static inline platform::Ref<LibraryInfoController> instance;

    platform::Ref<platform::Image> icon;
    platform::Ref<platform::Text> title;
    platform::Ref<platform::Text> description;
    std::vector<platform::Ref<platform::Text>> additionalInformation;
    platform::Ref<::mainInfo> mainInfo;

    // Shows item `index` of mainInfo.data; an index without data changes nothing (a warning).
    void SetInformation(int index);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
