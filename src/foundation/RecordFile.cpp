/*
 * Turns a record into bytes and back. Encode appends the magic, version, class name and field
 * count, then each field's name, tag and value; Decode reads the same layout in the same order
 * through a Reader, so a change on one side needs its match on the other. Numbers are stored low
 * byte first. Class "A" with one field "on" = true takes 16 bytes: 4 magic, 1 version, 3 class
 * name, 2 count, 4 field name, 1 tag, 1 value. Decode hands back the class and field names without
 * comparing them to anything.
 */
#include "foundation/RecordFile.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace TesselKit {
namespace {

constexpr char kMagic[4] = {'K', 'R', 'E', 'C'};
constexpr std::uint8_t kVersion = 1;
// These numbers are written into the files, so renumbering a tag changes what existing records
// mean.
enum Tag : std::uint8_t { kBool = 0, kInt = 1, kFloat = 2, kString = 3 };

// The shifts fix the byte order whatever the machine's own is: 0x0102 is written as 02 01.
void PutU16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

bool PutText(std::string& out, const std::string& s, std::string& error) {
    // Must come before the cast to 16 bits, which would turn a length of 65536 into 0.
    if (s.size() > 0xffff) {
        error = "a name longer than 65535 bytes";
        return false;
    }
    PutU16(out, static_cast<std::uint16_t>(s.size()));
    out += s;
    return true;
}

// A bounds-checked cursor over the bytes. It keeps a reference, so the string must outlive it. A
// read that fails returns false, and its output must then not be used.
class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    bool Take(std::size_t n, const char*& p) {
        // pos_ never passes the size, so the subtraction cannot wrap, while pos_ + n could for a
        // huge n where size_t has 32 bits.
        if (bytes_.size() - pos_ < n) return false;
        p = bytes_.data() + pos_;
        pos_ += n;
        return true;
    }
    bool U8(std::uint8_t& v) {
        const char* p;
        if (!Take(1, p)) return false;
        v = static_cast<std::uint8_t>(*p);
        return true;
    }
    bool U16(std::uint16_t& v) {
        const char* p;
        if (!Take(2, p)) return false;
        // Going through uint8_t first matters where char is signed: a byte of 0xff would otherwise
        // widen to -1 and overwrite the high byte.
        v = static_cast<std::uint16_t>(static_cast<std::uint8_t>(p[0]) | (static_cast<std::uint8_t>(p[1]) << 8));
        return true;
    }
    bool U32(std::uint32_t& v) {
        const char* p;
        if (!Take(4, p)) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(p[i])) << (8 * i);
        return true;
    }
    bool Text(std::string& s) {
        std::uint16_t n;
        const char* p;
        // The short circuit keeps n from being used when its own two bytes are missing.
        if (!U16(n) || !Take(n, p)) return false;
        s.assign(p, n);
        return true;
    }
    bool AtEnd() const { return pos_ == bytes_.size(); }

private:
    const std::string& bytes_;
    std::size_t pos_ = 0;
};

}  // namespace

// Replaces what `out` held. On failure `out` may be left with a partial record, so only a true
// result makes it usable.
bool RecordFile::Encode(const RecordFields& record, std::string& out, std::string& error) {
    out.assign(kMagic, sizeof kMagic);
    out.push_back(static_cast<char>(kVersion));
    if (!PutText(out, record.className, error)) return false;
    if (record.fields.size() > 0xffff) {
        error = "too many fields";
        return false;
    }
    PutU16(out, static_cast<std::uint16_t>(record.fields.size()));
    for (const auto& [name, value] : record.fields) {
        if (!PutText(out, name, error)) return false;
        if (value.is_boolean()) {
            out.push_back(static_cast<char>(kBool));
            out.push_back(value.get<bool>() ? 1 : 0);
        } else if (value.is_number_integer()) {
            const long long v = value.get<long long>();
            if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
                error = "field " + name + " does not fit 32 bits";
                return false;
            }
            out.push_back(static_cast<char>(kInt));
            // Negative values go out as two's complement: -1 becomes ff ff ff ff, which Decode
            // casts back to -1.
            PutU32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(v)));
        } else if (value.is_number_float()) {
            out.push_back(static_cast<char>(kFloat));
            // A JSON number holds a double; it is narrowed to a float here, so 0.1 comes back as
            // the float nearest to it.
            PutU32(out, std::bit_cast<std::uint32_t>(value.get<float>()));
        } else if (value.is_string()) {
            const std::string& s = value.get_ref<const std::string&>();
            out.push_back(static_cast<char>(kString));
            // String values carry a four-byte length, unlike names with two. The total size check
            // after the loop is what limits them.
            PutU32(out, static_cast<std::uint32_t>(s.size()));
            out += s;
        } else {
            error = "field " + name + " is not a boolean, number or string";
            return false;
        }
    }
    // The same limit as in Decode, so no accepted record is later refused for its size. Exactly
    // 65536 bytes still passes.
    if (out.size() > kMaxBytes) {
        error = "the record is larger than " + std::to_string(kMaxBytes) + " bytes";
        return false;
    }
    return true;
}

std::optional<RecordFields> RecordFile::Decode(const std::string& bytes, std::string& error) {
    if (bytes.size() > kMaxBytes) {
        error = "larger than " + std::to_string(kMaxBytes) + " bytes";
        return std::nullopt;
    }
    Reader r(bytes);
    const char* magic;
    std::uint8_t version;
    // Take runs first, so memcmp never sees fewer than four bytes.
    if (!r.Take(sizeof kMagic, magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
        error = "not a record file";
        return std::nullopt;
    }
    if (!r.U8(version) || version != kVersion) {
        error = "unknown record version";
        return std::nullopt;
    }
    RecordFields rec;
    std::uint16_t count;
    if (!r.Text(rec.className) || !r.U16(count)) {
        error = "cut short in its header";
        return std::nullopt;
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        std::string name;
        std::uint8_t tag;
        if (!r.Text(name) || !r.U8(tag)) {
            error = "cut short at field " + std::to_string(i + 1);
            return std::nullopt;
        }
        nlohmann::json value;
        std::uint32_t word;
        switch (tag) {
            case kBool: {
                std::uint8_t b;
                // Only 0 and 1 are accepted, the two values Encode writes.
                if (!r.U8(b) || b > 1) {
                    error = "field " + name + ": bad boolean";
                    return std::nullopt;
                }
                value = b == 1;
                break;
            }
            case kInt:
                if (!r.U32(word)) {
                    error = "field " + name + ": cut short";
                    return std::nullopt;
                }
                value = static_cast<std::int32_t>(word);
                break;
            case kFloat:
                if (!r.U32(word)) {
                    error = "field " + name + ": cut short";
                    return std::nullopt;
                }
                value = std::bit_cast<float>(word);
                break;
            case kString: {
                const char* p;
                // Take confirms that `word` bytes are really there before the string is built, so
                // a huge length in a short file allocates nothing.
                if (!r.U32(word) || !r.Take(word, p)) {
                    error = "field " + name + ": cut short";
                    return std::nullopt;
                }
                value = std::string(p, word);
                break;
            }
            default:
                // The length of an unknown value cannot be known, so the field cannot be skipped
                // and decoding stops.
                error = "field " + name + ": unknown type " + std::to_string(tag);
                return std::nullopt;
        }
        // Fields keep the file's order, and a repeated name is kept as a second entry.
        rec.fields.emplace_back(std::move(name), std::move(value));
    }
    if (!r.AtEnd()) {
        error = "bytes after the last field";
        return std::nullopt;
    }
    return rec;
}

}  // namespace TesselKit
