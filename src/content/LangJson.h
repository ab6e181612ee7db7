#pragma once
// The localised JSON: named items of key/value texts ("ui" holds the interface texts; each
// dinosaur has an item named by its identifier with "name", "dietary", "subclass", "desc" and
// "fun_fact"). Plain value records.
#include <string>
#include <vector>

#include "content/JsonRecord.h"

namespace TesselKit::Tesselang {

struct KeyValueItem {
    std::string key;
    std::string value;

    template <class Self, class Visit>
    static void Fields(Self& self, Visit&& visit) {
        visit("key", self.key);
        visit("value", self.value);
    }
};

struct LangJsonItem {
    std::string item_name;
    std::vector<KeyValueItem> items;  // in file order

    template <class Self, class Visit>
    static void Fields(Self& self, Visit&& visit) {
        visit("item_name", self.item_name);
        visit("items", self.items);
    }
};

struct LangJsonData {
    std::vector<LangJsonItem> data;  // in file order
    std::string update;              // stamp of the file (a decimal number when present)

    template <class Self, class Visit>
    static void Fields(Self& self, Visit&& visit) {
        visit("data", self.data);
        visit("update", self.update);
    }
};

}  // namespace TesselKit::Tesselang
