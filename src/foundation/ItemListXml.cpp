/*
 * Converts between a list of items, each an ordered set of name and text pairs, and an XML
 * document with one element per item. Write builds the tree, serializes it and then patches
 * carriage returns; Read checks size, syntax and root name in that order before it collects
 * anything. Field texts pass through uninterpreted, so typing and defaults are left to the caller.
 */
#include "foundation/ItemListXml.h"

#include <sstream>

#include <pugixml.hpp>

namespace TesselKit {
namespace {

constexpr const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kXsd = "http://www.w3.org/2001/XMLSchema";

}  // namespace

std::string ItemListXml::Write(const std::string& itemClass, const std::vector<Item>& items) {
    pugi::xml_document doc;
    // The declaration is appended before the root because XML allows it only at the very start.
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child(("ArrayOf" + itemClass).c_str());
    root.append_attribute("xmlns:xsi") = kXsi;
    root.append_attribute("xmlns:xsd") = kXsd;
    for (const Item& item : items) {
        pugi::xml_node node = root.append_child(itemClass.c_str());
        for (const auto& [name, text] : item) {
            pugi::xml_node field = node.append_child(name.c_str());
            // Without a text child the element is written as an empty one, which Read turns back
            // into an empty string.
            if (!text.empty()) field.append_child(pugi::node_pcdata).set_value(text.c_str());
        }
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    // A reader turns a bare carriage return into a line feed; written as a reference it stays.
    // Only texts can hold one: names and attributes here are fixed.
    std::string text = out.str();
    // The step of 5 is the length of the inserted reference, so the search resumes just behind it.
    for (std::size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 5)) text.replace(at, 1, "&#13;");
    return text;
}

std::optional<std::vector<ItemListXml::Item>> ItemListXml::Read(const std::string& text, const std::string& itemClass,
                                                                std::string& error) {
    // Checked before parsing, so an oversized text costs no tree.
    if (text.size() > kMaxBytes) {
        error = "larger than " + std::to_string(kMaxBytes) + " bytes";
        return std::nullopt;
    }
    pugi::xml_document doc;
    // Keep a value made only of blanks: it is the field's text, not layout.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    if (!parsed) {
        error = std::string("not valid XML (") + parsed.description() + " at byte " + std::to_string(parsed.offset) + ")";
        return std::nullopt;
    }
    const std::string rootName = "ArrayOf" + itemClass;
    pugi::xml_node root = doc.document_element();
    // A document without a root element yields a null node with an empty name, so it also ends
    // here with an error.
    if (rootName != root.name()) {
        error = "the root element is <" + std::string(root.name()) + ">, expected <" + rootName + ">";
        return std::nullopt;
    }
    std::vector<Item> items;
    for (pugi::xml_node node : root.children()) {
        // The item name must match exactly; comments and other elements are passed over.
        if (node.type() != pugi::node_element || itemClass != node.name()) continue;
        Item item;
        for (pugi::xml_node field : node.children()) {
            if (field.type() != pugi::node_element) continue;
            std::string value;
            // One value can be split over several nodes, for example by a CDATA section or a
            // comment: a<![CDATA[b]]>c gives "abc". Nested elements add nothing.
            for (pugi::xml_node part : field.children())
                if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata) value += part.value();
            // Repeated field names are all kept, in document order.
            item.emplace_back(field.name(), std::move(value));
        }
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace TesselKit
