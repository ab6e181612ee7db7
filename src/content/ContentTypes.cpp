/*
 * Binds each component class of the content subsystem to a name in the type registry passed in. It
 * keeps no state of its own, and the classes' headers are included because Register is
 * instantiated with the complete types.
 */
#include "content/ContentTypes.h"

#include "content/AudioBundle.h"
#include "content/AudioManager.h"
#include "content/DataPack.h"
#include "content/DownloadButton.h"
#include "content/DownloadController.h"
#include "content/DownloadPrefab.h"
#include "content/LocalDataManager.h"
#include "content/ResourceLoader.h"
#include "content/VOPack.h"
#include "content/getLangBG.h"
#include "content/getLangBac.h"
#include "content/isClearCacheFolder.h"
#include "content/mainVoices.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace kestrel {

void RegisterContentTypes(platform::TypeRegistry& types) {
    // The string is given separately from the class and leaves out its namespace. Renaming a class
    // therefore needs no change to the string, while changing the string breaks the scene files
    // that use it.
    types.Register<TesselKit::SeriesVivo::AudioBundle>("AudioBundle");
    types.Register<TesselKit::SeriesVivo::AudioManager>("AudioManager");
    types.Register<DataPack>("DataPack");
    types.Register<TesselKit::DownloadButton>("DownloadButton");
    types.Register<TesselKit::DownloadController>("DownloadController");
    types.Register<TesselKit::DownloadPrefab>("DownloadPrefab");
    types.Register<LocalDataManager>("LocalDataManager");
    types.Register<ResourceLoader>("ResourceLoader");
    types.Register<VOPack>("VOPack");
    types.Register<getLangBG>("getLangBG");
    types.Register<getLangBac>("getLangBac");
    types.Register<isClearCacheFolder>("isClearCacheFolder");
    types.Register<mainVoices>("mainVoices");
}

}  // namespace kestrel
