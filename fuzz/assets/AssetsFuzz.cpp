// One input as an asset bundle (every entry loaded as text, template and picture) and as the
// asset catalogue file.
#include <cstdint>
#include <string>

#include "../common/FuzzSupport.h"
#include "platform/assets/AssetBundle.h"
#include "platform/assets/AssetCatalogue.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SceneFile.h"
#include "platform/graphics/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::Quiet();
    // The explicit size keeps zero bytes inside the input, which a plain C string would cut off.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (auto bundle = platform::AssetBundle::LoadFromMemory(bytes, "fuzz")) {
        for (const std::string& name : bundle->GetAllAssetNames()) {
            (void)bundle->LoadAsset<platform::TextAsset>(name);
            (void)bundle->LoadAsset<platform::Template>(name);
            (void)bundle->LoadAsset<platform::Texture2D>(name);
        }
    }
    // Runs even when the load was refused, so that no bundle carries over to the next input, which
    // loads under the same name "fuzz".
    platform::AssetBundle::UnloadAllAssetBundles(true);
    // Load takes a path, so the input goes through a scratch file that each run overwrites. The
    // key lookup below follows whatever the outcome of the load.
    platform::AssetCatalogue::Load(fuzz_support::WriteScratch("catalogue.json", data, size).string());
    (void)platform::AssetCatalogue::HasKey("Pack_eng");
    return 0;
}
