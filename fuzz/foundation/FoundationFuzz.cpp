// The record file reader and the XML item list reader on one input: neither may crash, and
// whatever reads must write back to bytes that read and write to the same bytes again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/DataContainer.h"
#include "foundation/Enum.h"
#include "foundation/RecordFile.h"

namespace {

// Every kind of XML field a list item can have.
struct FuzzItem : TesselKit::ItemData {
    static constexpr std::string_view kClassName = "FuzzItem";
    static void DescribeXml(TesselKit::XmlFields<FuzzItem>& x) {
        using TesselKit::Enum;
        x.Base<TesselKit::ItemData>()
            .EnumField("soundType", &FuzzItem::soundType, {{Enum::AudioType::SFX, "SFX"}, {Enum::AudioType::BGM, "BGM"}})
            .Field("fileName", &FuzzItem::fileName)
            .Field("volume", &FuzzItem::volume)
            .Field("loop", &FuzzItem::loop);
    }
    TesselKit::Enum::AudioType soundType = TesselKit::Enum::AudioType::SFX;
    std::string fileName;
    float volume = 1;
    bool loop = false;
};

[[noreturn]] void Fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s did not survive writing: %s\n", what, text.c_str());
    std::abort();
}

void Record(const std::string& bytes) {
    std::string error;
    auto rec = TesselKit::RecordFile::Decode(bytes, error);
    if (!rec) return;
    std::string written;
    if (!TesselKit::RecordFile::Encode(*rec, written, error)) Fail("a record", error);
    if (written != bytes) Fail("a record", "re-encoded bytes differ");
}

void ItemList(const std::string& text) {
    using Container = TesselKit::DataContainer<FuzzItem>;
    std::string error;
    auto items = Container::FromXml(text, error);
    if (!items) return;
    const std::string written = Container::ToXml(*items);
    auto again = Container::FromXml(written, error);
    if (!again) Fail("an item list", written + "\n" + error);
    if (Container::ToXml(*again) != written) Fail("an item list", written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    Record(input);
    ItemList(input);
    return 0;
}
