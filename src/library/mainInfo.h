#pragma once
// The library's information about its items, set in the scene and indexed like the items.
#include <string>
#include <vector>

#include "library/DinoLibraryInfoData.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class mainInfo : public platform::Component {
public:
    static void Describe(platform::TypeInfo<mainInfo>& t);

    std::vector<std::string> dNames, dDietary, dType, dDesc;
    std::vector<DinoLibraryInfoData> data;
};
