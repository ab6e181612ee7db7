#pragma once
// Makes asset-bundle requests (platform::WebRequest::GetAssetBundle) read their reply as our
// bundle format (platform::AssetBundle). The download controller installs it when it is made,
// and the download button of templates before it loads a bundle.
namespace TesselKit {

void InstallAssetBundleReader();

}  // namespace TesselKit
