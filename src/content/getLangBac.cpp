/*
 * Downloads the language list when the component starts and keeps its contents in the component's
 * own fields. Start launches getJSONt, which waits for the reply and hands its text to load. A
 * failed request is logged and leaves the fields as they were.
 */
#include "content/getLangBac.h"

#include "content/ContentAddresses.h"
#include "content/LanguageList.h"
#include "platform/log/Log.h"
#include "platform/net/WebRequest.h"

void getLangBac::Describe(platform::TypeInfo<getLangBac>& t) {
    t.Field("update", &getLangBac::update)
        .Field("thumb_url", &getLangBac::thumb_url)
        .Field("UI", &getLangBac::UI)
        .Field("country", &getLangBac::country)
        .Field("sk_country", &getLangBac::sk_country)
        .Field("names", &getLangBac::names)
        .Field("dietary", &getLangBac::dietary)
        .Field("subclass", &getLangBac::subclass)
        .Field("desc", &getLangBac::desc)
        .Field("ffact", &getLangBac::ffact);
}

void getLangBac::Start() { StartRoutine(getJSONt(TesselKit::LangServer::LangListUrl())); }

platform::Routine getLangBac::getJSONt(std::string data) {
    auto request = platform::WebRequest::Get(std::move(data));
    request->SetMaxBytes(kMaxListBytes);
    co_await request->Send();
    if (!request->succeeded()) {
        platform::Log::Error(request->error());
        co_return;
    }
    load(request->text());
}

void getLangBac::load(const std::string& savedData) {
    std::string why;
    // Parsed into a separate record first, so text that cannot be read changes no field. After a
    // good parse all ten registered fields are replaced together, by moves, since the record is
    // discarded on return.
    auto list = TesselKit::FromJson<DinosBac>(savedData, &why);
    if (!list) {
        platform::Log::Error("The language list cannot be read: " + why);
        return;
    }
    update = std::move(list->update);
    UI = std::move(list->ui);
    names = std::move(list->NAME);
    dietary = std::move(list->DIETARY);
    subclass = std::move(list->SUBCLASS);
    desc = std::move(list->DESC);
    ffact = std::move(list->FUN_FACT);
    country = std::move(list->country);
    sk_country = std::move(list->sk_country);
    thumb_url = std::move(list->thumb_url);
}
