#pragma once
// Every key the app keeps in the preference store, with its type and meaning. No other place
// invents a key. A missing string reads as "", a missing integer as 0; code relies on both.
#include <string>
#include <string_view>

#include "foundation/Config.h"

namespace TesselKit::PrefKeys {

// string: three-letter code of the current content language ("eng" written at start-up when absent).
inline constexpr std::string_view kLang = "lang";
// string: language code last confirmed in the language selection.
inline constexpr std::string_view kCurLang = "curlang";
// string: the language server's name of the language last confirmed ("english").
inline constexpr std::string_view kCurCountry = "curCountry";
// integer: voice-over set in use (0 pre-school, 1 third grade, 2 sixth grade); 1 when absent.
inline constexpr std::string_view kVoMode = "vo_mode";
// string: scene-object name of the current dinosaur.
inline constexpr std::string_view kCDino = "c_dino";
// integer: index of the current dinosaur in the library's list.
inline constexpr std::string_view kCv = "cv";
// string: present = the educational card set is in use (only its presence counts).
inline const std::string& kCardType = Config::PLAYER_PREF_KEY_CARD_TYPE;
// integer: 1 = background music muted.
inline constexpr std::string_view kMuteBGM = "muteBGM";
// string: localised please-wait label of the loading scenes.
inline constexpr std::string_view kPWait = "pwait";
// Default of kPWait, with its two spaces before the dots.
inline constexpr std::string_view kPWaitDefault = "Please wait  ...";
// string: one-time wipe marker of the persistent data folder (note the space before "_V1").
inline constexpr std::string_view kResetDataPersistence = "ResetDataPersistence _V1";
// string: last state of the language-server connection ("ya" after a good exchange).
inline constexpr std::string_view kOnline = "online";
// integer: 1 = the current language is written right to left.
inline constexpr std::string_view kIsRtl = "isRtl";

// string: the server's update stamp of the cached data of a language (by the server's language name).
inline constexpr std::string_view kUpdatePrefix = "update_";
inline std::string Update(std::string_view languageName) { return std::string(kUpdatePrefix) + std::string(languageName); }

// Default values written on a first start.
inline constexpr std::string_view kDefaultLang = "eng";
inline constexpr std::string_view kDefaultCountry = "english";

}  // namespace TesselKit::PrefKeys
