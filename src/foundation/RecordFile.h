#pragma once
// The byte form of persistent records: the record's class name, then each field by name with a
// type tag and its value (bool, 32-bit integer, 32-bit float, string). Reading is strict: a file
// that is cut short, has another class, other fields or trailing bytes is refused whole.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace TesselKit {

struct RecordFields {
    std::string className;
    std::vector<std::pair<std::string, nlohmann::json>> fields;  // in declaration order
};

class RecordFile {
public:
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    // Values must be booleans, integers, numbers or strings; false with `error` otherwise.
    static bool Encode(const RecordFields& record, std::string& bytes, std::string& error);
    static std::optional<RecordFields> Decode(const std::string& bytes, std::string& error);
};

}  // namespace TesselKit
