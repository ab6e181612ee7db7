// Every content record reader and the localised text table on one input: none may crash, and
// whatever reads must write back to a text that reads to the same JSON again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/JsonRecord.h"
#include "content/LangJson.h"
#include "content/LanguageFile.h"
#include "content/LanguageList.h"
#include "content/LanguagesData.h"
#include "content/MetadataReply.h"
#include "content/StorageReplies.h"

namespace {

// Reads, writes, reads again and writes again, then compares the two written texts. The input
// itself is not compared, since spacing may differ without any loss. Text that T refuses is a
// normal outcome and ends the check early.
template <class T>
void RoundTrip(std::string_view text) {
    const auto record = TesselKit::FromJson<T>(text);
    if (!record) return;
    const std::string written = TesselKit::ToJson(*record);
    const auto again = TesselKit::FromJson<T>(written);
    if (!again || TesselKit::ToJson(*again) != written) {
        std::fprintf(stderr, "record did not survive writing: %s\n", written.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Each type tries the same text independently, so a refusal by one does not keep the others
    // from running.
    RoundTrip<Dinos>(text);
    RoundTrip<AvailableLang>(text);
    RoundTrip<DinosBac>(text);
    RoundTrip<cntDinos>(text);
    RoundTrip<LanguageData>(text);
    RoundTrip<TesselKit::Tesselang::LangJsonData>(text);
    RoundTrip<TesselKit::Tools::ResponseSingle>(text);
    RoundTrip<TesselKit::Tools::ResponseMulti>(text);
    RoundTrip<TesselKit::MetadataJSON>(text);
    (void)TesselKit::ReadStamp(text);

    // A new table for each input keeps entries of an earlier one out of the lookups.
    TesselKit::Tesselang::LanguagesData table;
    table.LoadJson("eng", std::string(text));
    for (const std::string& name : table.itemNames()) {
        // A listed name must be found again, or the name list and the lookup disagree.
        if (!table.getItem(name)) std::abort();
        (void)table.getText(name, "name");
    }
    (void)table.getText("p_wait");
    // These two exceptions, the ones standard number parsing throws, are accepted as refusals of a
    // bad value; any other type escapes and ends the run.
    try {
        (void)table.lastUpdate();
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}
