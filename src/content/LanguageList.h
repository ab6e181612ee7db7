#pragma once
// The language server's list of languages and its built-in copies ("langlist.json"), read three
// ways. Arrays are parallel: index i describes one language in every array.
#include <string>
#include <vector>

#include "content/JsonRecord.h"

// The full reading of the list.
struct Dinos {
    std::vector<std::string> country;      // language names, as the server knows them ("english")
    std::vector<std::string> sk_country;   // language codes ("eng")
    std::vector<std::string> last_update;  // per-language stamps as the server reports them
    std::string thumb_url;                 // a flag picture; up to its last "/" is the flag base address
    std::string update;                    // stamp of the list
    std::string status;                    // the server's status text

    template <class Self, class Visit>
    static void Fields(Self& self, Visit&& visit) {
        visit("country", self.country);
        visit("sk_country", self.sk_country);
        visit("last_update", self.last_update);
        visit("thumb_url", self.thumb_url);
        visit("update", self.update);
        visit("status", self.status);
    }
};

// The reduced reading: names and codes only.
struct AvailableLang {
    std::vector<std::string> country;
    std::vector<std::string> sk_country;

    template <class Self, class Visit>
    static void Fields(Self& self, Visit&& visit) {
        visit("country", self.country);
        visit("sk_country", self.sk_country);
    }
};

// The extended reading, with the language data arrays when the reply carries them.
struct DinosBac {
    std::vector<std::string> country;
    std::vector<std::string> sk_country;
    std::vector<std::string> ui;
    std::vector<std::string> NAME;
    std::vector<std::string> DIETARY;
    std::vector<std::string> SUBCLASS;
    std::vector<std::string> DESC;
    std::vector<std::string> FUN_FACT;
    std::string thumb_url;
    std::string update;

    template <class Self, class Visit>
    static void Fields(Self& self, Visit&& visit) {
        visit("country", self.country);
        visit("sk_country", self.sk_country);
        visit("ui", self.ui);
        visit("NAME", self.NAME);
        visit("DIETARY", self.DIETARY);
        visit("SUBCLASS", self.SUBCLASS);
        visit("DESC", self.DESC);
        visit("FUN_FACT", self.FUN_FACT);
        visit("thumb_url", self.thumb_url);
        visit("update", self.update);
    }
};
