/*
 * Brings the cached language data up to date through a chain of routines, each leading to the
 * next: folder, list, flags, language files. The list reply fills country and sk_country, which
 * the two later passes walk by a common index. Requests go through Fetch, which limits their time
 * by scheduling RTO. A failed list, flag or stamp check deletes the online mark and hides the
 * object, while a failed request for a language file only moves on to the next language.
 */
#include "content/getLangBG.h"

#include <filesystem>

#include "content/ContentAddresses.h"
#include "content/ContentPaths.h"
#include "content/LanguageFile.h"
#include "content/LanguageList.h"
#include "content/SyncText.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/FileUtil.h"
#include "platform/log/Log.h"
#include "platform/net/Url.h"
#include "platform/net/WebRequest.h"
#include "platform/prefs/Prefs.h"

namespace fs = std::filesystem;
using platform::Log;
using platform::Prefs;
using platform::WebRequest;
using TesselKit::ContentPaths;
using TesselKit::ContentPrefs;
using TesselKit::LangServer;
using TesselKit::Printable;

namespace {

// The timer calls name the method by this string, which matches the name Describe registers RTO
// under; change both together.
constexpr const char* kRto = "RTO";
constexpr const char* kCurrentMark = "updatedkuy";

bool UsableName(const std::string& name) {
    if (name.empty() || name.size() > getLangBG::kMaxLanguageName) return false;
    // Read as unsigned so that the bytes of non-ASCII letters, 0x80 and up, do not turn negative
    // and count as control characters where char is signed.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

// Offline is the absence of the key, not a second value.
void MarkOffline() { Prefs::DeleteKey(ContentPrefs::kOnline); }
void MarkOnline() { Prefs::SetString(ContentPrefs::kOnline, ContentPrefs::kOnlineValue); }

}  // namespace

void getLangBG::Describe(platform::TypeInfo<getLangBG>& t) {
    t.Field("testing", &getLangBG::testing)
        .Field("rtoTime", &getLangBG::rtoTime)
        .Field("thumb_url", &getLangBG::thumb_url)
        .Method("RTO", &getLangBG::RTO);
}

void getLangBG::Start() {
    rtoTime = 5;
    StartRoutine(crDir());
}

void getLangBG::RTO() {
    MarkOffline();
    gameObject().SetActive(false);
}

bool getLangBG::Hidden() const { return !gameObject().activeInHierarchy(); }

platform::Routine getLangBG::Fetch(std::shared_ptr<WebRequest> request) {
    request->Send();
    // At most one time-out is pending. It is cancelled once the request ends, so the next request
    // gets its full rtoTime; a leftover timer would hide the object in the middle of later work.
    if (!IsInvoking(kRto)) Invoke(kRto, rtoTime);
    co_await request;
    CancelInvoke(kRto);
}

platform::Routine getLangBG::crDir() {
    const fs::path folder = ContentPaths::LanguageCacheFolder();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec)
            Log::Error("Cannot create " + folder.string() + ": " + ec.message());
        else
            Log::Info(folder.string());
    }
    // Creation is tried again on each frame, and the list is not requested until the folder
    // exists, because later steps write into it.
    while (!fs::is_directory(folder, ec)) {
        co_await platform::NextFrame();
        fs::create_directories(folder, ec);
    }
    StartRoutine(getJSONt(LangServer::LangListUrl()));
}

platform::Routine getLangBG::getJSONt(std::string data) {
    auto request = WebRequest::Get(std::move(data));
    request->SetMaxBytes(kMaxListBytes);
    co_await Fetch(request);
    if (!request->succeeded()) {
        Log::Error("set offline mode disini check awal muncul, error : " + request->error());
        MarkOffline();
        gameObject().SetActive(false);
        co_return;
    }
    if (!loadTotLangs(request->text())) co_return;
    // The first flag may already have failed and hidden the object.
    if (!Hidden()) MarkOnline();
}

bool getLangBG::loadTotLangs(const std::string& langs) {
    std::string why;
    auto list = TesselKit::FromJson<Dinos>(langs, &why);
    if (!list) {
        Log::Error("The language list cannot be read: " + why);
        return false;
    }
    country = std::move(list->country);
    sk_country = std::move(list->sk_country);
    thumb_url = std::move(list->thumb_url);
    // Started last, because the flag routine reads the lists and thumb_url, and may do so before
    // StartRoutine returns.
    StartRoutine(downloadAllFlags());
    return true;
}

// Both passes apply this same test, so a language skipped for its flag is skipped for its file
// too. Only the flag pass sets report, which keeps it to one error line per language.
bool getLangBG::UsableLanguage(std::size_t i, bool report) const {
    const std::string& name = country[i];
    // The server's two lists may differ in length. With three names and two codes, index 2 gets an
    // empty code, which the check below refuses instead of reading past the end.
    const std::string code = i < sk_country.size() ? sk_country[i] : std::string();
    if (!TesselKit::IsLanguageCode(code)) {
        if (report)
            Log::Error("Language " + Printable(name) + " skipped: its code " + Printable(code) +
                       " is not 2 to 8 lower-case letters");
        return false;
    }
    if (!UsableName(name)) {
        if (report)
            Log::Error("Language " + code + " skipped: its name " + Printable(name) +
                       " is empty, too long or holds control characters");
        return false;
    }
    return true;
}

platform::Routine getLangBG::downloadAllFlags() {
    for (std::size_t i = 0; i < country.size(); ++i) {
        if (!UsableLanguage(i, true)) continue;
        const std::string code = sk_country[i];
        const std::string url = LangServer::FlagUrl(thumb_url, code).value_or("");
        if (platform::UrlScheme(url) == "file") {
            // The server must not make the app copy local files into the cache.
            Log::Error("The flag address of " + code + " is a local file; flags come over http or https only");
            MarkOffline();
            RTO();
            co_return;
        }
        auto request = WebRequest::GetTexture(url);
        request->SetMaxBytes(kMaxFlagBytes);
        co_await Fetch(request);
        if (!request->succeeded()) {
            Log::Error(request->error());
            MarkOffline();
            RTO();
            co_return;
        }
        ImgToFile(*request, code);
        MarkOnline();
    }
    StartRoutine(downloadAllLangs());
}

platform::Routine getLangBG::downloadAllLangs() {
    for (std::size_t i = 0; i < country.size(); ++i) {
        if (!UsableLanguage(i, false)) continue;
        const std::string name = country[i];
        const std::string code = sk_country[i];
        const std::string stamp = Prefs::GetString(ContentPrefs::UpdateKey(name));
        auto check = WebRequest::Get(LangServer::LanguageCheckUrl(name, stamp, testing));
        check->SetMaxBytes(kMaxLanguageBytes);
        co_await Fetch(check);
        if (!check->succeeded()) {
            MarkOffline();
            RTO();
            co_return;
        }
        // The mark may stand anywhere in the answer. When it is found, the cached file and its
        // stored stamp both stay as they are.
        if (check->text().find(kCurrentMark) != std::string::npos) {
            Log::Warning(name + "; updated");
            continue;
        }
        // Lets go of the check's reply, which may be up to 16 MiB, before the file itself is
        // requested.
        check.reset();

        auto file = WebRequest::Get(LangServer::LanguageFileUrl(name, testing));
        file->SetMaxBytes(kMaxLanguageBytes);
        co_await Fetch(file);
        if (!file->succeeded()) {
            Log::Error(file->error());
            continue;
        }
        // Only a file the local data manager can read goes into the cache; the stamp comes from it.
        std::string why;
        auto stamped = TesselKit::FromJson<Dinos>(file->text(), &why);
        // The second parse is only a test and its result is dropped. Clearing stamped sends either
        // failure into the one branch below, with why filled by the parse that failed.
        if (stamped && !TesselKit::FromJson<cntDinos>(file->text(), &why)) stamped.reset();
        if (!stamped) {
            Log::Error("The language file of " + name + " cannot be read: " + why);
            co_return;
        }
        // The stamp is saved only after the file is written. Saved without it, the next check
        // would tell the server that this version is already here, and the old file would stay.
        if (JSonToFile(file->text(), code)) Prefs::SetString(ContentPrefs::UpdateKey(name), stamped->update);
    }
    // The normal end hides the object too, but leaves the online mark alone.
    gameObject().SetActive(false);
}

bool getLangBG::JSonToFile(const std::string& jsonString, const std::string& fname) {
    const auto path = ContentPaths::CachedLanguageFile(fname);
    if (!path) {
        Log::Error("No language file is written for the code " + Printable(fname));
        return false;
    }
    std::string why;
    if (!platform::WriteFileAtomic(*path, jsonString, &why)) {
        Log::Error("Cannot write " + path->string() + ": " + why);
        return false;
    }
    Log::Info("AssetPath:" + path->string());
    return true;
}

bool getLangBG::ImgToFile(const WebRequest& img, const std::string& fname) {
    const auto path = ContentPaths::CachedFlag(fname);
    if (!path) {
        Log::Error("No flag is written for the code " + Printable(fname));
        return false;
    }
    std::string why;
    if (!platform::WriteFileAtomic(*path, img.bytes(), &why)) {
        Log::Error("Cannot write " + path->string() + ": " + why);
        return false;
    }
    Log::Info("AssetPath:" + path->string());
    return true;
}
