#include "content/DownloadPrefab.h"

#include <filesystem>

#include "content/BundleReader.h"
#include "content/ContentPaths.h"
#include "foundation/Config.h"
#include "platform/assets/AssetBundle.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/net/WebRequest.h"
#include "ui/MessageBox.h"

namespace TesselKit {

namespace fs = std::filesystem;

void DownloadPrefab::Describe(platform::TypeInfo<DownloadPrefab>& t) {
    t.Base<DownloadButton>()
        .Field("prefabName", &DownloadPrefab::prefabName)
        .Field("prefabParent", &DownloadPrefab::prefabParent);
}

void DownloadPrefab::DownloadFinished() {
    // Cleared before the routine starts, so the flag does not cover the loading of the bundle.
    isDownloadStarted = false;
    MessageBox::ShowLoading("Loading prefab.", [] { MessageBox::HideMessage(); }, false);
    StartRoutine(LoadPrefab());
}

platform::Routine DownloadPrefab::LoadPrefab() {
    const auto path = ContentPaths::DownloadFile(fileName);
    std::error_code ec;
    // With the error code overload a file system error counts as no file instead of throwing.
    if (!path || !fs::is_regular_file(*path, ec)) co_return;

    InstallAssetBundleReader();
    auto load = platform::WebRequest::GetAssetBundle("file://" + path->string());
    co_await load->Send();
    // The cast gives null both for no bundle and for an object of another type, so one test below
    // covers both.
    auto bundle = std::dynamic_pointer_cast<platform::AssetBundle>(load->assetBundle());
    load.reset();
    if (!bundle) {
        platform::Log::Error("DownloadPrefab: " + fileName + " is not an asset bundle");
        co_return;
    }
    std::string templateName;
    // The extension may stand anywhere in the name, and the first match in the bundle's own order
    // wins.
    for (const std::string& name : bundle->GetAllAssetNames())
        if (name.find(Config::EXT_PREFAB_FORMAT) != std::string::npos) {
            templateName = name;
            break;
        }
    if (templateName.empty()) {
        bundle->Unload(false);
        platform::Log::Warning("DownloadPrefab: the bundle " + fileName + " holds no template");
        co_return;
    }
    // The template is read in the next frame, as an asynchronous load would deliver it.
    co_await platform::NextFrame();
    auto tmpl = bundle->LoadAsset<platform::Template>(templateName);
    platform::SceneObject* instance = tmpl ? platform::Instantiate(tmpl) : nullptr;
    // Unloading follows Instantiate, which needs the template, and precedes the null test, so
    // success and failure both release the bundle.
    bundle->Unload(false);
    if (!instance) {
        platform::Log::Error("DownloadPrefab: the template " + templateName + " of " + fileName +
                             " cannot be instantiated");
        co_return;
    }
    instance->SetName(prefabName);
    if (platform::Transform* parent = prefabParent.get()) instance->transform().SetParent(parent);
    MessageBox::ShowMessage(Enum::MessageType::OK, "Prefab has been downloaded and instantiated in scene.",
                            [] { MessageBox::HideMessage(); });
}

}  // namespace TesselKit
