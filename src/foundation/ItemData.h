#pragma once
// Base of the records of the named item lists (DataContainer): an id and a name.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/XmlFields.h"

namespace TesselKit {

class ItemData {
public:
    static constexpr std::string_view kClassName = "ItemData";
    static void DescribeXml(XmlFields<ItemData>& x);

    std::int32_t id = 0;
    std::string name = "New Data";
};

}  // namespace TesselKit
