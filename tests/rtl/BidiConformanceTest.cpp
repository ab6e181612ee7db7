// Runs the Unicode Consortium's bidi conformance files (BidiTest.txt, BidiCharacterTest.txt) through
// BidiResolver: resolved levels and visual order of every case must match.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "rtl/Bidi.h"

namespace RTLService {
namespace {

// File names are appended directly, so the trailing slash is required.
const char* const kUnicodeDir = "/usr/share/unicode/";

// Result of one case in the layout of the data files, so vectors compare directly: levels has an
// entry for each input character, while order has one for each kept character and holds indexes
// into the full input.
struct Outcome {
    std::uint8_t paragraphLevel = 0;
    std::vector<int> levels;  // -1 where X9 removes the character
    std::vector<int> order;   // visual order of the kept characters
};

// Resolves one case and leaves out what X9 removes before reordering. For classes R, BN, L in a
// right-to-left paragraph the levels are 1, x, 2; the kept levels {1, 2} with kept indexes {0, 2}
// reorder to {1, 0}, which maps back to the order {2, 0}.
Outcome ResolveCase(BidiResolver& resolver, const std::vector<BidiClass>& classes, const std::vector<char32_t>& text,
            ParagraphDirection direction) {
    // The resolver holds its result until the next call, so everything a test compares is copied
    // into the Outcome.
    resolver.Resolve(classes, text, direction);
    Outcome out;
    out.paragraphLevel = resolver.ParagraphLevel();
    std::vector<std::uint8_t> keptLevels;
    std::vector<int> keptIndex;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        if (BidiResolver::IsRemovedByX9(classes[i])) {
            out.levels.push_back(-1);
            continue;
        }
        out.levels.push_back(resolver.Levels()[i]);
        keptLevels.push_back(resolver.Levels()[i]);
        keptIndex.push_back(static_cast<int>(i));
    }
    std::vector<std::uint32_t> visual;
    ReorderLine(keptLevels, visual);
    // ReorderLine counts kept characters only; keptIndex turns its positions back into positions
    // in the input.
    for (const std::uint32_t v : visual) out.order.push_back(keptIndex[v]);
    return out;
}

// Turns "x 0 2" into {-1, 0, 2}. Any other token that is not a number makes std::stoi throw, which
// ends the test as a failure.
std::vector<int> ParseLevels(const std::string& text) {
    std::vector<int> levels;
    std::istringstream in(text);
    std::string token;
    while (in >> token) levels.push_back(token == "x" ? -1 : std::stoi(token));
    return levels;
}

// Empty text gives an empty vector, the right expectation when X9 removes every character.
std::vector<int> ParseInts(const std::string& text) {
    std::vector<int> values;
    std::istringstream in(text);
    int v;
    while (in >> v) values.push_back(v);
    return values;
}

// The set for the end also holds the carriage return, so a data line ending in CRLF parses like
// one ending in LF.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Reverse of ParseLevels for messages: {-1, 0, 2} gives "x 0 2". Orders hold no negative values,
// so it serves them too.
std::string Join(const std::vector<int>& v) {
    std::string s;
    for (int x : v) s += (s.empty() ? "" : " ") + (x < 0 ? std::string("x") : std::to_string(x));
    return s;
}

// Collects failures; prints the first few in full so a fault can be reproduced by hand.
class FailureLog {
public:
    void Add(const std::string& what) {
        // ADD_FAILURE does not stop the test. Failures after the twentieth are only counted, and
        // the check on Count() at the end of each test still sees them.
        if (++count_ <= 20) ADD_FAILURE() << what;
    }
    int Count() const { return count_; }

private:
    int count_ = 0;
};

// The generated tables must come from the same Unicode version as the installed test files.
TEST(BidiConformance, TablesMatchTheInstalledUnicodeData) {
    std::ifstream file(std::string(kUnicodeDir) + "BidiTest.txt");
    ASSERT_TRUE(file) << "missing " << kUnicodeDir << "BidiTest.txt (Debian package unicode-data)";
    std::string header;
    std::getline(file, header);
    EXPECT_EQ(header, std::string("# BidiTest-") + UnicodeVersion() + ".txt")
        << "regenerate src/rtl/generated with tools/unicode/gen_rtl_tables.py";
}

TEST(BidiConformance, EveryCaseOfBidiTestPasses) {
    std::ifstream file(std::string(kUnicodeDir) + "BidiTest.txt");
    ASSERT_TRUE(file) << "missing " << kUnicodeDir << "BidiTest.txt (Debian package unicode-data)";
    const std::map<std::string, BidiClass> names = {
        {"L", BidiClass::L},     {"R", BidiClass::R},     {"AL", BidiClass::AL},   {"EN", BidiClass::EN},
        {"ES", BidiClass::ES},   {"ET", BidiClass::ET},   {"AN", BidiClass::AN},   {"CS", BidiClass::CS},
        {"NSM", BidiClass::NSM}, {"BN", BidiClass::BN},   {"B", BidiClass::B},     {"S", BidiClass::S},
        {"WS", BidiClass::WS},   {"ON", BidiClass::ON},   {"LRE", BidiClass::LRE}, {"LRO", BidiClass::LRO},
        {"RLE", BidiClass::RLE}, {"RLO", BidiClass::RLO}, {"PDF", BidiClass::PDF}, {"LRI", BidiClass::LRI},
        {"RLI", BidiClass::RLI}, {"FSI", BidiClass::FSI}, {"PDI", BidiClass::PDI}};

    BidiResolver resolver;
    FailureLog failures;
    // These live outside the loop because an @Levels or @Reorder line applies to all data lines
    // after it until the next one replaces it.
    std::vector<int> levels, order;
    int cases = 0;
    int lineNumber = 0;
    std::string line;
    while (std::getline(file, line)) {
        ++lineNumber;
        // Without a '#', find returns npos and substr keeps the whole line.
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; 8 and 9 below are the lengths of the two prefixes.
        if (line.rfind("@Levels:", 0) == 0) {
            levels = ParseLevels(line.substr(8));
            continue;
        }
        if (line.rfind("@Reorder:", 0) == 0) {
            order = ParseInts(line.substr(9));
            continue;
        }
        if (line[0] == '@') continue;
        const auto semicolon = line.find(';');
        ASSERT_NE(semicolon, std::string::npos) << "BidiTest.txt line " << lineNumber;
        std::vector<BidiClass> classes;
        std::istringstream in(line.substr(0, semicolon));
        std::string token;
        while (in >> token) {
            const auto it = names.find(token);
            ASSERT_NE(it, names.end()) << "unknown class " << token << " on line " << lineNumber;
            classes.push_back(it->second);
        }
        // The field is a hexadecimal bit set of the paragraph directions that share this
        // expectation: 7 runs the line three times, 3 runs it with Auto and LeftToRight only. Each
        // run counts as a case.
        const int bits = std::stoi(Trim(line.substr(semicolon + 1)), nullptr, 16);
        const std::pair<int, ParagraphDirection> directions[] = {{1, ParagraphDirection::Auto},
                                                                 {2, ParagraphDirection::LeftToRight},
                                                                 {4, ParagraphDirection::RightToLeft}};
        for (const auto& [bit, direction] : directions) {
            if (!(bits & bit)) continue;
            ++cases;
            // This data gives classes without characters, so the text is empty and the levels must
            // follow from the classes alone.
            const Outcome got = ResolveCase(resolver, classes, {}, direction);
            // The paragraph level is not compared, as the data lines here do not state it.
            if (got.levels != levels || got.order != order) {
                failures.Add("BidiTest.txt line " + std::to_string(lineNumber) + " (" + line + ") direction bit " +
                             std::to_string(bit) + ": levels [" + Join(got.levels) + "] want [" + Join(levels) +
                             "], order [" + Join(got.order) + "] want [" + Join(order) + "]");
            }
        }
    }
    std::cout << "BidiTest.txt: " << cases << " cases, " << failures.Count() << " failed\n";
    RecordProperty("cases", cases);
    // A file without data lines would also have no failures; this keeps it from passing.
    EXPECT_GT(cases, 0) << "no cases read";
    EXPECT_EQ(failures.Count(), 0);
}

TEST(BidiConformance, EveryCaseOfBidiCharacterTestPasses) {
    std::ifstream file(std::string(kUnicodeDir) + "BidiCharacterTest.txt");
    ASSERT_TRUE(file) << "missing " << kUnicodeDir << "BidiCharacterTest.txt (Debian package unicode-data)";
    BidiResolver resolver;
    FailureLog failures;
    int cases = 0;
    int lineNumber = 0;
    std::string line;
    while (std::getline(file, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream in(line);
        std::string field;
        while (std::getline(in, field, ';')) fields.push_back(field);
        // Stops the test before the fixed indexes below could read past the end of fields.
        ASSERT_EQ(fields.size(), 5u) << "BidiCharacterTest.txt line " << lineNumber;

        std::vector<char32_t> text;
        // The lambda runs once, and the loop keeps the vector it returns alive. "05D0 0028"
        // becomes 0x05D0 and 0x28.
        for (const int cp : [&] {
                 std::vector<int> v;
                 std::istringstream hex(fields[0]);
                 std::string t;
                 while (hex >> t) v.push_back(std::stoi(t, nullptr, 16));
                 return v;
             }()) {
            text.push_back(static_cast<char32_t>(cp));
        }
        std::vector<BidiClass> classes;
        // The classes come from GetBidiClass, so this test covers the character tables as well as
        // the resolver; a wrong table entry shows up as a failed case.
        for (const char32_t c : text) classes.push_back(GetBidiClass(c));
        const int dir = std::stoi(fields[1]);
        // Values other than 0 and 1 select Auto, where the resolver has to find the paragraph
        // level itself; that level is then compared with fields[2].
        const ParagraphDirection direction = dir == 0   ? ParagraphDirection::LeftToRight
                                             : dir == 1 ? ParagraphDirection::RightToLeft
                                                        : ParagraphDirection::Auto;
        ++cases;
        const Outcome got = ResolveCase(resolver, classes, text, direction);
        const std::vector<int> levels = ParseLevels(fields[3]);
        const std::vector<int> order = ParseInts(fields[4]);
        if (got.paragraphLevel != std::stoi(fields[2]) || got.levels != levels || got.order != order) {
            failures.Add("BidiCharacterTest.txt line " + std::to_string(lineNumber) + " (" + fields[0] +
                         "): paragraph " + std::to_string(got.paragraphLevel) + " want " + fields[2] + ", levels [" +
                         Join(got.levels) + "] want [" + Join(levels) + "], order [" + Join(got.order) + "] want [" +
                         Join(order) + "]");
        }
    }
    std::cout << "BidiCharacterTest.txt: " << cases << " cases, " << failures.Count() << " failed\n";
    RecordProperty("cases", cases);
    EXPECT_GT(cases, 0) << "no cases read";
    EXPECT_EQ(failures.Count(), 0);
}

}  // namespace
}  // namespace RTLService
