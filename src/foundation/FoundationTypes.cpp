/*
 * Enters component types in the given registry, pairing each C++ class with a text name. That name
 * is a separate key, not derived from the class: some entries drop the namespace and others keep
 * one to stay distinct. MonoSingleton::ClassName reads the registered name back and builds a
 * template path from its last part, so for a class with that base a changed name also changes
 * which template is loaded.
 */
#include "foundation/FoundationTypes.h"

#include "foundation/Analytics/ScreenLogger.h"
#include "foundation/AppRedirect.h"
#include "foundation/ButtonLoadScene.h"
#include "foundation/ChangeSceneAsyncButton.h"
#include "foundation/Data/PlayerPrefModule.h"
#include "foundation/DeleteAllPprefs.h"
#include "foundation/DeviceScreenUtility.h"
#include "foundation/PermissionManager.h"
#include "foundation/SplashLogo.h"
#include "foundation/SplashSetup.h"
#include "foundation/StartEvent.h"
#include "foundation/TKGameObject.h"
#include "foundation/TesselStudio/AppsVersion.h"
#include "foundation/TimerText.h"
#include "foundation/Tools/PlayerPrefModule.h"
#include "foundation/TransitionController.h"
#include "foundation/UI/TimerText.h"
#include "foundation/UIReposition.h"
#include "foundation/VersionChecker.h"
#include "foundation/mainSplash.h"
#include "foundation/swScene.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace kestrel {

void RegisterFoundationTypes(platform::TypeRegistry& types) {
    types.Register<AppRedirect>("AppRedirect");
    // The class sits in a nested namespace but is registered under its bare name.
    types.Register<TesselStudio::Tools::AppsVersion>("AppsVersion");
    types.Register<ButtonLoadScene>("ButtonLoadScene");
    types.Register<TesselKit::ChangeSceneAsyncButton>("ChangeSceneAsyncButton");
    types.Register<DeleteAllPprefs>("DeleteAllPprefs");
    types.Register<DeviceScreenUtility>("DeviceScreenUtility");
    // Two classes are called PlayerPrefModule, so each is registered with its namespace to keep
    // the names apart.
    types.Register<General::Tools::Data::PlayerPrefModule>("General.Tools.Data.PlayerPrefModule");
    types.Register<PermissionManager>("PermissionManager");
    types.Register<TesselKit::Analytics::ScreenLogger>("ScreenLogger");
    types.Register<SplashLogo>("SplashLogo");
    types.Register<SplashSetup>("SplashSetup");
    types.Register<StartEvent>("StartEvent");
    types.Register<TesselKit::TKGameObject>("TKGameObject");
    types.Register<TesselClasses::Tools::PlayerPrefModule>("TesselClasses.Tools.PlayerPrefModule");
    // The namespaced TimerText carries its full name because the global class of the same name
    // takes the bare one.
    types.Register<TesselKit::UI::TimerText>("TesselKit.UI.TimerText");
    types.Register<TimerText>("TimerText");
    types.Register<TesselKit::TransitionController>("TransitionController");
    types.Register<UIReposition>("UIReposition");
    types.Register<VersionChecker>("VersionChecker");
    types.Register<mainSplash>("mainSplash");
    types.Register<swScene>("swScene");
}

}  // namespace kestrel
