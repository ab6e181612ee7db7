#pragma once
// The XML text of an item list: <ArrayOf{Item} xmlns:xsi=... xmlns:xsd=...> holding one <{Item}>
// per item with one element per field. Only the layout; DataContainer maps fields to records.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TesselKit {

class ItemListXml {
public:
    using Item = std::vector<std::pair<std::string, std::string>>;  // field name, text; in order

    static constexpr std::size_t kMaxBytes = 16u << 20;

    // UTF-8 with its declaration, two-space indents, empty values as empty elements.
    static std::string Write(const std::string& itemClass, const std::vector<Item>& items);
    // The items' field texts in document order; nullopt with `error` when the text is not XML or
    // its root is not ArrayOf{Item}. Other elements beside the items are skipped, as the standard
    // reader does.
    static std::optional<std::vector<Item>> Read(const std::string& text, const std::string& itemClass,
                                                 std::string& error);
};

}  // namespace TesselKit
