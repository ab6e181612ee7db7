/*
 * Builds the paths, addresses, screen size and audio values in the constructor of a single
 * Computed object and hands them out through the Config accessors. Each computed accessor goes
 * through C(), so the first one called fixes all the values together. Later changes to folders,
 * settings, screen or audio output are not picked up, which means the platform must be set up
 * before that first call.
 */
#include "foundation/Config.h"

#include "platform/audio/AudioSettings.h"
#include "platform/folders/Folders.h"
#include "platform/folders/Settings.h"
#include "platform/graphics/Screen.h"

namespace TesselKit {
namespace {

// The end is cut first, so text made only of blanks is already empty when the front is scanned,
// and it comes out as "", the same as a setting that is not configured.
std::string Trimmed(std::string s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.back())) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && blank(s[i])) ++i;
    return s.substr(i);
}

// An empty address stays empty instead of becoming "/", so it still reads as not configured; "a/b"
// becomes "a/b/" and "a/b/" is unchanged.
std::string WithSlash(std::string url) {
    if (!url.empty() && url.back() != '/') url += '/';
    return url;
}

struct Computed {
    std::string prefab, sfx, sfxLoad, bgm, bgmLoad, video, videoLoad, arObject, arObjectLoad, dataLoad, dataSave;
    std::string streaming, streamingAndroid, streamingIos;
    std::string urlStorage, urlMetadata, urlStreaming;
    int screenHeight = 0, screenWidth = 0, audioRate = 0, audioChannels = 0;

    Computed() {
        const std::string dataPath = platform::Folders::DataPath().string();
        const std::string persistent = platform::Folders::PersistentDataPath().string();
        prefab = Config::TESSEL_KIT_PATH + "Prefab/";
        sfx = Config::TESSEL_KIT_PATH + "Audio/SFX/";
        // RESOURCE_PATH brings a slash at both ends, so dataPath needs none: the result is
        // dataPath followed by "/Resources/!TesselKit/Audio/SFX/". The relative path must be
        // assigned before the load path that is built from it, here and in the pairs below.
        sfxLoad = dataPath + Config::RESOURCE_PATH + sfx;
        bgm = Config::TESSEL_KIT_PATH + "Audio/BGM/";
        bgmLoad = dataPath + Config::RESOURCE_PATH + bgm;
        video = Config::TESSEL_KIT_PATH + "Video/";
        videoLoad = dataPath + Config::RESOURCE_PATH + video;
        arObject = Config::SERIESVIVO_PATH + "Prefabs/ARObjects/";
        arObjectLoad = dataPath + Config::RESOURCE_PATH + arObject;
        dataLoad = Config::TESSEL_KIT_PATH + "Data/";
        dataSave = dataPath + Config::RESOURCE_PATH + Config::TESSEL_KIT_PATH + "Data";
        streaming = platform::Folders::StreamingAssetsPath().string() + "/";
        streamingAndroid = persistent + Config::RESOURCE_PATH;
        streamingIos = streamingAndroid;

        // The same settings the content subsystem's request addresses read.
        urlStorage = WithSlash(Trimmed(platform::Settings::Get("storageUrl")));
        // No slash is added here: the address ends in a query parameter, and a slash would become
        // part of the file path appended to it.
        urlMetadata = Trimmed(platform::Settings::Get("metadataUrl"));
        // This local hides the member of the same name, which was assigned above and keeps the
        // folder path.
        const std::string streaming = Trimmed(platform::Settings::Get("streamingUrl"));
        // The fallback needs urlStorage to be set already; with both settings empty the result is
        // empty too.
        urlStreaming = streaming.empty() ? urlStorage : WithSlash(streaming);

        screenHeight = platform::Screen::height();
        screenWidth = platform::Screen::width();
        audioRate = platform::AudioSettings::outputSampleRate();
        audioChannels = static_cast<int>(platform::AudioSettings::speakerMode());
    }
};

// The language runs a local static's initialiser once, even when several threads make the first
// call together, so the accessors need no lock.
const Computed& C() {
    static const Computed c;
    return c;
}

}  // namespace

const std::string& Config::RESOURCE_PREFAB_PATH() { return C().prefab; }
const std::string& Config::RESOURCE_SFX_PATH() { return C().sfx; }
const std::string& Config::RESOURCE_SFX_LOAD_PATH() { return C().sfxLoad; }
const std::string& Config::RESOURCE_BGM_PATH() { return C().bgm; }
const std::string& Config::RESOURCE_BGM_LOAD_PATH() { return C().bgmLoad; }
const std::string& Config::RESOURCE_VIDEO_PATH() { return C().video; }
const std::string& Config::RESOURCE_VIDEO_LOAD_PATH() { return C().videoLoad; }
const std::string& Config::RESOURCE_AROBJECT_PATH() { return C().arObject; }
const std::string& Config::RESOURCE_AROBJECT_LOAD_PATH() { return C().arObjectLoad; }
const std::string& Config::RESOURCE_DATA_LOAD_PATH() { return C().dataLoad; }
const std::string& Config::RESOURCE_DATA_SAVE_PATH() { return C().dataSave; }
const std::string& Config::STREAMING_PATH() { return C().streaming; }
const std::string& Config::STREAMING_PATH_ANDROID() { return C().streamingAndroid; }
const std::string& Config::STREAMING_PATH_IOS() { return C().streamingIos; }
const std::string& Config::URL_STORAGE() { return C().urlStorage; }
const std::string& Config::URL_API_FILE_METADATA() { return C().urlMetadata; }
const std::string& Config::URL_STREAMING() { return C().urlStreaming; }
int Config::VIDEO_SCREEN_HEIGHT() { return C().screenHeight; }
int Config::VIDEO_SCREEN_WIDTH() { return C().screenWidth; }
int Config::VIDEO_AUDIO_FRAMERATE() { return C().audioRate; }
int Config::VIDEO_AUDIO_CHANNEL_COUNT() { return C().audioChannels; }
const std::string& Config::GetStreamingAssetPath() { return STREAMING_PATH_ANDROID(); }

}  // namespace TesselKit
