#pragma once
// One dinosaur entry of the library viewer (an object named by the dinosaur's key). While it is
// the current dinosaur ("c_dino") it puts its model on the display stand, starts its idle sound,
// turns the globe to where it lived, fills the name, the diet and class line and the description
// in the current language (English where a text is missing), and has the name and then the
// description spoken.
#include <memory>
#include <optional>
#include <vector>

#include "content/LanguagesData.h"
#include "content/mainVoices.h"
#include "dino/btn_action.h"
#include "dino/gloLookAt.h"
#include "dino/mainVDesc.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/graphics/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class bDino : public platform::Component {
public:
    static void Describe(platform::TypeInfo<bDino>& t);
    using Item = TesselKit::Tesselang::LanguagesData::Item;

    float cSize = 1;
    platform::Ref<platform::Image> iLv;
    std::shared_ptr<platform::Sprite> sLv;
    platform::Ref<gloLookAt> GLLA;
    // Its rotation is the globe's target rotation for this dinosaur.
    platform::Ref<platform::Transform> tPos;
    // The model; its first child carries the animation controller and the audio source.
    platform::Ref<platform::SceneObject> obj;
    platform::Ref<platform::SceneObject> compObj;
    platform::Ref<platform::SceneObject> actResp;
    platform::Ref<platform::Transform> baseDinos;
    // pos[1] is the display stand.
    std::vector<platform::Ref<platform::Transform>> pos;
    platform::Ref<btn_action> BA;
    std::shared_ptr<platform::AudioClip> idle, roar, action;
    platform::Ref<platform::Text> tName, tDSClass, tDesc;
    platform::Ref<mainVoices> mV;
    platform::Ref<platform::AudioSource> BGM;
    platform::Ref<mainVDesc> mVDesc;
    bool prsd = false;
    // The dinosaur's texts in the current language and in English (none when the data lacks it).
    std::optional<Item> dData, defaultData;

    // Takes this dinosaur's texts from the viewer's language and from English.
    void SetData();
    void ReadOutDescriptionVO();
    void checkBtnRO();
    void rstVol();

    // A text that is missing: empty, only white space, or "-" after trimming.
    static bool IsMissing(const std::string& text);
    static std::string Trim(const std::string& text);
    // The text of `key` in `item`, "" when either is missing.
    static std::string Get(const std::optional<Item>& item, const std::string& key);
    // The name and the diet and class line, falling back to English as a whole line.
    std::string NameText() const;
    std::string DietClassText() const;
    std::string DescriptionText() const;

    void Start() override;
    void Update() override;
    void OnPress() override { prsd = true; }
    void OnDragOff() override { prsd = false; }
    void OnRelease() override;

private:
    platform::Routine SDino();
    void ShowOnStand();
    void ConfigureActionButton();
    void SetDescription(const std::string& text, bool rtl);
    void UpdateReadOutControls();
    void ReadOutTitleVO();
    void Begin();
};
