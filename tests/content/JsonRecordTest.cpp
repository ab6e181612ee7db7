/*
 * Reads JSON texts into record types with FromJson, writes them back with ToJson, and pins down
 * which texts are accepted. The text must be a JSON object whose keys match the field names
 * exactly; missing and null fields keep their defaults. A wrong type or a number out of range
 * fails the whole read: the result is empty and the error names the path to the value. The tests
 * go from whole replies through malformed texts and number limits to a round trip.
 */
#include <gtest/gtest.h>

#include "content/JsonRecord.h"
#include "content/LangJson.h"
#include "content/LanguageFile.h"
#include "content/LanguageList.h"
#include "content/MetadataReply.h"
#include "content/StorageReplies.h"
#include "platform/folders/TestFolders.h"

using namespace TesselKit;
using platform::testing::ReadText;
using Strings = std::vector<std::string>;

namespace {

// KESTREL_TEST_FIXTURES must be defined by the build as the path of the fixture folder.
std::string Fixture(const std::string& name) { return ReadText(std::string(KESTREL_TEST_FIXTURES) + "/" + name); }

TEST(JsonRecordTest, TheLanguageListReadsThreeWays) {
    const std::string text = Fixture("langlist.json");
    std::string error;
    // The same text is read into three records. Each takes the keys it has fields for and ignores
    // the others, so a reply can serve a smaller or a larger record without change.
    const auto full = FromJson<Dinos>(text, &error);
    ASSERT_TRUE(full) << error;
    EXPECT_EQ(full->country, (Strings{"english", "japanese", "bahasa indonesia"}));
    EXPECT_EQ(full->sk_country, (Strings{"eng", "jpn", "ind"}));
    EXPECT_EQ(full->last_update, (Strings{"1700000001", "1700000101", "1700000201"}));
    EXPECT_EQ(full->thumb_url, "https://lang.example.test/flags/eng.png");
    EXPECT_EQ(full->update, "1700000500");
    EXPECT_EQ(full->status, "ok");

    const auto reduced = FromJson<AvailableLang>(text);
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->sk_country, (Strings{"eng", "jpn", "ind"}));

    const auto extended = FromJson<DinosBac>(text);
    ASSERT_TRUE(extended);
    EXPECT_EQ(extended->NAME, (Strings{"T. rex", "Triceratops"}));
    EXPECT_TRUE(extended->ui.empty());  // arrays the reply does not carry stay empty
    EXPECT_TRUE(extended->FUN_FACT.empty());
    EXPECT_EQ(extended->thumb_url, full->thumb_url);
}

TEST(JsonRecordTest, ALanguageDataFileReadsEveryField) {
    const auto file = FromJson<cntDinos>(Fixture("jpn.json"));
    ASSERT_TRUE(file);
    // The "-" entries are ordinary strings to the reader. They stay in the arrays, which keeps the
    // positions of the other entries unchanged.
    EXPECT_EQ(file->ui, (Strings{"あそぶ", "-"}));
    EXPECT_EQ(file->DIETARY, (Strings{"肉食", "草食"}));
    EXPECT_EQ(file->FUN_FACT, (Strings{"-", "三本の角。"}));
    EXPECT_EQ(file->update, "1700000101");
    // This field is a number, unlike update, whose digits are held as a string.
    EXPECT_EQ(FromJson<cntDinos>(R"({"rtl": 1})")->rtl, 1);
}

TEST(JsonRecordTest, ATextThatIsNotAJsonObjectIsAFailedRead) {
    // Valid JSON of another kind is reported by what it is, broken text as not valid. The deep
    // nesting case is stopped by the limit of 64 levels before its outer array is complained
    // about, and 1e400 by its size, beyond what a double can hold, before the type of update
    // matters.
    const std::pair<std::string, std::string> cases[] = {
        {"", "not valid JSON"},
        {"   ", "not valid JSON"},
        {"null", "expected a JSON object, got null"},
        {"[]", "expected a JSON object, got an array"},
        {R"(["country"])", "expected a JSON object, got an array"},
        {R"("updatedkuy")", "expected a JSON object, got a string"},
        {"1700000000", "expected a JSON object, got the number 1700000000"},
        {"true", "expected a JSON object, got a boolean"},
        {"{", "not valid JSON"},
        {R"({"country": ["english",]})", "not valid JSON"},
        {R"({"country": ["english"]} trailing)", "not valid JSON"},
        {"<html><body>502 Bad Gateway</body></html>", "not valid JSON"},
        {"{\"status\": \"\xff\xfe\"}", "not valid JSON"},  // not UTF-8
        {std::string(100000, '[') + std::string(100000, ']'), "nests deeper than 64 levels"},
        {R"({"update": 1e400})", "holds a value out of range"},
    };
    for (const auto& [text, why] : cases) {
        std::string error;
        EXPECT_FALSE(FromJson<Dinos>(text, &error)) << text.substr(0, 40);
        // Only the beginning is compared, because details may follow the fixed wording. The
        // printed text is cut to 40 characters, as one case is 200000 characters long.
        EXPECT_EQ(error.substr(0, why.size()), why) << text.substr(0, 40) << " -> " << error;
    }
}

TEST(JsonRecordTest, KeysMatchFieldNamesExactlyAndUnknownKeysAreIgnored) {
    // Case, a trailing blank and a missing underscore each make a different key. The unknown key
    // holds nested arrays and a null to show that ignored values are not checked against any
    // field.
    const auto list = FromJson<Dinos>(R"({
        "Country": ["wrong case"], "COUNTRY": ["wrong case"], "country ": ["trailing blank"],
        "sk_country": ["eng"], "unknown": {"deep": [[[{"x": null}]]]}, "thumbUrl": "camel case"})");
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->country.empty());
    EXPECT_EQ(list->sk_country, Strings{"eng"});
    EXPECT_EQ(list->thumb_url, "");
}

TEST(JsonRecordTest, MissingKeysAndNullKeepTheDefaults) {
    const auto empty = FromJson<cntDinos>("{}");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->ui.empty());
    EXPECT_EQ(empty->update, "");
    EXPECT_EQ(empty->rtl, 0);

    // A null for a field counts as if the key were missing, for plain values and nested records
    // alike. Inside an array it is an error, as the next test shows.
    const auto nulls = FromJson<Tools::ResponseSingle>(R"({"code": null, "success": null, "message": null, "data": null})");
    ASSERT_TRUE(nulls);
    EXPECT_EQ(nulls->code, 0);
    EXPECT_FALSE(nulls->success);
    EXPECT_FALSE(nulls->data);

    // A nested record can be present while its own optional part is not, so data and metadata have
    // to be tested one after the other.
    const auto partial = FromJson<Tools::ResponseSingle>(R"({"code": 200, "data": {"url": "http://s.test/f"}})");
    ASSERT_TRUE(partial && partial->data);
    EXPECT_EQ(partial->data->url, "http://s.test/f");
    EXPECT_FALSE(partial->data->metadata);
}

TEST(JsonRecordTest, AValueOfTheWrongTypeFailsTheReadAndNamesTheField) {
    // Here the whole message is compared. The path uses dots for nested fields and zero-based
    // indexes for arrays, so country[1] is the second entry. One bad entry fails the entire read
    // and not just its field.
    const std::pair<std::string, std::string> dinos[] = {
        {R"({"country": "english"})", "country: expected an array, got a string"},
        {R"({"country": ["english", 1]})", "country[1]: expected a string, got the number 1"},
        {R"({"country": ["english", null]})", "country[1]: expected a string, got null"},
        {R"({"update": 1700000000})", "update: expected a string, got the number 1700000000"},
        {R"({"thumb_url": {"href": "x"}})", "thumb_url: expected a string, got an object"},
    };
    for (const auto& [text, why] : dinos) {
        std::string error;
        EXPECT_FALSE(FromJson<Dinos>(text, &error)) << text;
        EXPECT_EQ(error, why);
    }
    // Nothing is converted between types: "200" is not taken as a number, nor 1 as true.
    // 2147483648 is one more than a signed 32-bit number can hold.
    const std::pair<std::string, std::string> replies[] = {
        {R"({"code": "200"})", "code: expected a 32-bit whole number, got a string"},
        {R"({"code": 2147483648})", "code: expected a 32-bit whole number, got the number 2147483648"},
        {R"({"code": 200.5})", "code: expected a 32-bit whole number, got the number 200.5"},
        {R"({"success": 1})", "success: expected true or false, got the number 1"},
        {R"({"success": "true"})", "success: expected true or false, got a string"},
        {R"({"data": []})", "data: expected an object, got an array"},
        {R"({"data": {"metadata": {"Size": "12"}}})", "data.metadata.Size: expected a 64-bit whole number, got a string"},
        {R"({"data": {"metadata": {"Size": 1e30}}})", "data.metadata.Size: expected a 64-bit whole number, got the number 1e+30"},
        {R"({"data": {"metadata": {"Owner": {"ID": 7}}}})", "data.metadata.Owner.ID: expected a string, got the number 7"},
    };
    for (const auto& [text, why] : replies) {
        std::string error;
        EXPECT_FALSE(FromJson<Tools::ResponseSingle>(text, &error)) << text;
        EXPECT_EQ(error, why);
    }
    std::string error;
    // The path runs through two arrays, so both indexes appear in the message.
    EXPECT_FALSE(FromJson<Tesselang::LangJsonData>(R"({"data": [{"item_name": "ui", "items": [{"key": "p_wait", "value": 3}]}]})", &error));
    EXPECT_EQ(error, "data[0].items[0].value: expected a string, got the number 3");
}

TEST(JsonRecordTest, WholeNumbersAreCheckedAgainstTheirRange) {
    // An empty value means that the read must fail. 1.0 and -0.0 are accepted because they are
    // whole in value, while both limits are tried together with the next number beyond them.
    const std::pair<std::string, std::optional<std::int32_t>> ints[] = {
        {"2147483647", 2147483647}, {"-2147483648", -2147483648}, {"1.0", 1}, {"-0.0", 0},
        {"2147483648", std::nullopt}, {"-2147483649", std::nullopt}, {"1e10", std::nullopt},
    };
    for (const auto& [number, value] : ints) {
        const auto reply = FromJson<MetadataJSON>(R"({"code": )" + number + "}");
        // This has to be an ASSERT: it guarantees that reply holds a record before the code below
        // dereferences it.
        ASSERT_EQ(reply.has_value(), value.has_value()) << number;
        if (value) {
            EXPECT_EQ(reply->code, *value) << number;
        }
    }
    // This is 2^53 + 1. Reading it through a double would round it to 9007199254740992, so the
    // comparison shows that whole numbers keep all their digits.
    const auto big = FromJson<Tools::MetaData>(R"({"Size": 9007199254740993})");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->Size, 9007199254740993LL);  // beyond double precision, read exactly
    EXPECT_TRUE(FromJson<Tools::MetaData>(R"({"Size": -9223372036854775808})"));
    // 2^63 is one above the largest signed 64-bit value, while -2^63 in the line before is exactly
    // the smallest and is accepted.
    EXPECT_FALSE(FromJson<Tools::MetaData>(R"({"Size": 9223372036854775808})"));
}

TEST(JsonRecordTest, StorageRepliesReadNestedRecords) {
    const auto single = FromJson<Tools::ResponseSingle>(R"({
        "code": 200, "success": true, "message": "ok",
        "data": {"url": "http://storage.test/signed?sig=abc",
                 "metadata": {"Key": "dino/video.mp4", "LastModified": "2024-01-02T03:04:05Z", "ETag": "\"e1\"",
                              "Size": 1048576, "StorageClass": "STANDARD",
                              "Owner": {"DisplayName": "tessel", "ID": "o-1"}}}})");
    // The optional parts are checked from the outside in, and && stops at the first empty one, so
    // none is dereferenced before it is known to be there.
    ASSERT_TRUE(single && single->data && single->data->metadata && single->data->metadata->Owner);
    EXPECT_EQ(single->code, 200);
    EXPECT_TRUE(single->success);
    EXPECT_EQ(single->data->metadata->Key, "dino/video.mp4");
    // The quotes are part of the value itself and must survive the read.
    EXPECT_EQ(single->data->metadata->ETag, "\"e1\"");
    EXPECT_EQ(single->data->metadata->Size, 1048576);
    EXPECT_EQ(single->data->metadata->Owner->ID, "o-1");

    const auto multi = FromJson<Tools::ResponseMulti>(R"({"code": 200, "data": [{"url": "a"}, {"url": "b"}]})");
    ASSERT_TRUE(multi);
    ASSERT_EQ(multi->data.size(), 2u);
    EXPECT_EQ(multi->data[1].url, "b");

    // This reply names its text messages, in the plural. The singular key, which the storage
    // replies above use, is unknown to this record and must not fill the field.
    const auto metadata = FromJson<MetadataJSON>(R"({"code": 200, "success": true, "messages": "found",
        "message": "singular key is not ours", "metadata": {"last_modified": "Tue, 02 Jan 2024", "size": 12}})");
    ASSERT_TRUE(metadata && metadata->metadata);
    EXPECT_EQ(metadata->messages, "found");
    EXPECT_EQ(metadata->metadata->last_modified, "Tue, 02 Jan 2024");
    EXPECT_EQ(metadata->metadata->size, 12);
    // A reply without metadata is still a successful read, so callers must test the field and
    // cannot rely on a failed read to tell them that the file is missing.
    EXPECT_FALSE(FromJson<MetadataJSON>(R"({"code": 404, "messages": "no such file"})")->metadata);
}

TEST(JsonRecordTest, WritingGivesTheSameShapeBack) {
    Tesselang::LangJsonData data;
    data.update = "1700000001";
    data.data.push_back({"ui", {{"p_wait", "Please \"wait\""}, {"btn_play", "Play"}}});
    // The output is compared as exact text, which fixes the order of the fields, the absence of
    // blanks and the escaping of quotes.
    EXPECT_EQ(ToJson(data),
              R"({"data":[{"item_name":"ui","items":[{"key":"p_wait","value":"Please \"wait\""},)"
              R"({"key":"btn_play","value":"Play"}]}],"update":"1700000001"})");
    const auto back = FromJson<Tesselang::LangJsonData>(ToJson(data));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->data[0].items[0].value, "Please \"wait\"");

    Tools::ResponseSingle reply;
    reply.code = 404;
    // An empty nested record is written as null and not left out. Since null reads back as empty,
    // the round trip on the next line keeps its meaning.
    EXPECT_EQ(ToJson(reply), R"({"code":404,"success":false,"message":"","data":null})");
    EXPECT_FALSE(FromJson<Tools::ResponseSingle>(ToJson(reply))->data);

    // A complete file goes through reading, writing and reading again, so the arrays have to come
    // back entry for entry.
    const auto file = FromJson<cntDinos>(Fixture("jpn.json"));
    const auto again = FromJson<cntDinos>(ToJson(*file));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->NAME, file->NAME);
    EXPECT_EQ(again->update, file->update);
}

}  // namespace
