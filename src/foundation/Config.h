#pragma once
// The framework's configuration: constants, and values computed once from the platform's
// folders, screen and audio settings the first time any computed value is asked for.
#include <string>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace TesselKit {

class Config {
public:
    static inline const std::string FILE_PREFIX = "TK";
    static inline const std::string FILE_FOLDER = "TK";
    // Date-time pattern: year, month, day, hour 00-23, minute, second.
    static inline const std::string FILE_DATE_FORMAT = "yyyyMMddHHmmss";
    static inline const std::string ASSET_PATH = "/Assets/";
    static inline const std::string RESOURCE_PATH = "/Resources/";
    static inline const std::string TESSEL_KIT_PATH = "!TesselKit/";
    static inline const std::string SERIESVIVO_PATH = "!SeriesVivo+/";

    // --- computed (fixed at first use) ---
    static const std::string& RESOURCE_PREFAB_PATH();
    static const std::string& RESOURCE_SFX_PATH();
    static const std::string& RESOURCE_SFX_LOAD_PATH();
    static const std::string& RESOURCE_BGM_PATH();
    static const std::string& RESOURCE_BGM_LOAD_PATH();
    static const std::string& RESOURCE_VIDEO_PATH();
    static const std::string& RESOURCE_VIDEO_LOAD_PATH();
    static const std::string& RESOURCE_AROBJECT_PATH();
    static const std::string& RESOURCE_AROBJECT_LOAD_PATH();
    static const std::string& RESOURCE_DATA_LOAD_PATH();
    // Absolute, without a trailing separator.
    static const std::string& RESOURCE_DATA_SAVE_PATH();
    static const std::string& STREAMING_PATH();
    static const std::string& STREAMING_PATH_ANDROID();
    static const std::string& STREAMING_PATH_IOS();

    // Deployment settings, empty when not configured (the app then runs offline).
    // Base address of the remote file storage ("storageUrl"), ending in "/".
    static const std::string& URL_STORAGE();
    // The file-metadata endpoint as set ("metadataUrl", ending in "get-metadata-detail?file_path=").
    static const std::string& URL_API_FILE_METADATA();
    // Base address of streamed videos ("streamingUrl"), else URL_STORAGE.
    static const std::string& URL_STREAMING();

    static inline const std::string EXT_PICTURE_FORMAT = ".png";
    static inline const std::string EXT_VIDEO_FORMAT = ".mp4";
    static inline const std::string EXT_PREFAB_FORMAT = ".prefab";
    static inline const std::string EXT_XML_FORMAT = ".xml";
    static inline const std::string EXT_META_FORMAT = ".meta";
    static inline const std::string FILE_DATA_FORMAT = ".dat";

    static int VIDEO_SCREEN_HEIGHT();
    static int VIDEO_SCREEN_WIDTH();
    static constexpr int VIDEO_FPS = 30;
    static int VIDEO_AUDIO_FRAMERATE();
    static int VIDEO_AUDIO_CHANNEL_COUNT();

    static inline const platform::Vector2 SCREEN_RESOLUTION_PORTRAIT{720, 1280};
    static inline const platform::Vector2 SCREEN_RESOLUTION_LANDSCAPE{1280, 720};
    static inline const std::string EDITOR_NO_SFX_FILES = "No SFX files available.";
    static inline const std::string EDITOR_NO_BGM_FILES = "No BGM files available.";
    static inline const std::string TAG_GAME_CONTROLLER = "GameController";

    static inline const std::string SCENE_ARVR = "dino_ARVR_EasyAR";
    static inline const std::string SCENE_VR_MENU = "dino_vr_menu";
    static inline const std::string SCENE_VR1 = "dino_vr1";
    static inline const std::string SCENE_VR2 = "dino_vr2";
    static inline const std::string SCENE_VR3 = "dino_vr3";
    static inline const std::string SCENE_VR4 = "dino_vr4";
    static inline const std::string SCENE_VR5 = "dino_vr5";
    static inline const std::string SCENE_LIBRARY = "dino_libs";
    static inline const std::string SCENE_HOLOMODE = "dino_holo";
    static inline const std::string SCENE_PHOTOMODE = "dino_photo";

    // The dinosaur's local pose on its card (degrees for the Euler angles).
    static inline const platform::Vector3 DINO_DEFAULT_EULER{-90, 0, 0};
    static inline const platform::Vector3 DINO_DEFAULT_SCALE{2, 2, 2};
    static inline const platform::Vector3 DINO_ROTATE_90{0, 0, 0};
    static inline const platform::Vector3 DINO_DEFAULT_POS{0, 0.2f, 0};
    static inline const platform::Vector3 DINO_ROTATED_POS{0, -0.2f, 0};
    static constexpr float DINO_MIN_SCALE = 1;
    static constexpr float DINO_MAX_SCALE = 2.5f;

    static inline const std::string PLAYER_PREF_KEY_CARD_TYPE = "card_type";

    // The persistent folder's resource path (STREAMING_PATH_ANDROID).
    static const std::string& GetStreamingAssetPath();
};

}  // namespace TesselKit
