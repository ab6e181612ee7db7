/*
 * Registers the function that turns downloaded bytes into an asset bundle; for bytes that cannot
 * be read it sets the error text and returns null.
 */
#include "content/BundleReader.h"

#include "platform/assets/AssetBundle.h"
#include "platform/net/WebRequest.h"

namespace TesselKit {

void InstallAssetBundleReader() {
    platform::WebRequest::SetAssetBundleReader(
        [](const std::string& bytes, std::string& error) -> std::shared_ptr<platform::Asset> {
            auto bundle = platform::AssetBundle::LoadFromMemory(bytes, "downloaded bundle");
            if (!bundle) error = "The reply is not a well-formed asset bundle";
            return bundle;
        });
}

}  // namespace TesselKit
