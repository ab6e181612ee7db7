#pragma once
// Fetches the language list once, in its extended reading, when it first runs and keeps its
// arrays in its own fields (no time limit, nothing written to disk).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class getLangBac : public platform::Component {
public:
    static void Describe(platform::TypeInfo<getLangBac>& t);

    static constexpr std::uint64_t kMaxListBytes = 4u << 20;

    std::string update;
    std::string thumb_url;
    std::vector<std::string> UI;
    std::vector<std::string> country;
    std::vector<std::string> sk_country;
    std::vector<std::string> names;
    std::vector<std::string> dietary;
    std::vector<std::string> subclass;
    std::vector<std::string> desc;
    std::vector<std::string> ffact;

    void Start() override;
    platform::Routine getJSONt(std::string data);
    // Copies the list's arrays into the fields; a text that is no list logs an error and changes nothing.
    void load(const std::string& savedData);
};
