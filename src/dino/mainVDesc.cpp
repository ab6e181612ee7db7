/*
 * Runs the description panel, the read-out controls and the spoken description. activateBtnRO
 * trades the controls against the panel, and pVDesc stores a new voice-over mode before restarting
 * waitPDesc, the routine that waits for the clip and plays it. The loadAudio handle keeps playback
 * to one waiting routine at a time.
 */
#include "dino/mainVDesc.h"

#include "content/DataPack.h"
#include "content/LocalDataManager.h"
#include "foundation/PrefKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"

using platform::Prefs;
namespace keys = TesselKit::PrefKeys;

void mainVDesc::Describe(platform::TypeInfo<mainVDesc>& t) {
    t.Field("langCtrl", &mainVDesc::langCtrl)
        .Field("btnRO", &mainVDesc::btnRO)
        .Field("btnRM", &mainVDesc::btnRM)
        .Field("isDescPanelExpanded", &mainVDesc::isDescPanelExpanded)
        .Field("voBtns", &mainVDesc::voBtns)
        .Field("aScrView", &mainVDesc::aScrView)
        .Field("autoplay", &mainVDesc::autoplay)
        .Method("activateBtnRO", &mainVDesc::activateBtnRO)
        .Method("ExpandDescPanel", &mainVDesc::ExpandDescPanel)
        .Method("CheckAudio", &mainVDesc::CheckAudio)
        .Method("pVDesc", &mainVDesc::pVDesc);
}

namespace {
void Show(const platform::Ref<platform::SceneObject>& o, bool active) {
    if (o) o->SetActive(active);
}
DataPack* CurrentPack() {
    LocalDataManager* manager = LocalDataManager::instance.get();
    return manager ? manager->dataPack.get() : nullptr;
}
}  // namespace

void mainVDesc::Awake() {
    // The first component to wake keeps the registration; OnDestroy clears it only for that one,
    // so destroying a duplicate leaves Instance as it is.
    if (!Instance) Instance = this;
}

void mainVDesc::OnDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

void mainVDesc::Update() {
    // Passing the present panel state makes the key a toggle: an open panel closes, a closed one
    // opens.
    if (platform::Input::GetKeyDown(platform::KeyCode::Space)) activateBtnRO(isDescPanelExpanded);
}

// Mode 0 shows element 2 as on and element 1 as off; any other mode does the reverse.
void mainVDesc::ShowModeButtons(int mode) {
    const bool first = mode != 0;
    if (voBtns.size() > 1) {
        Show(voBtns[1].btnOn, first);
        Show(voBtns[1].btnOff, !first);
    }
    if (voBtns.size() > 2) {
        Show(voBtns[2].btnOn, !first);
        Show(voBtns[2].btnOff, first);
    }
}

void mainVDesc::activateBtnRO(bool y) {
    if (!y) {
        Show(btnRO, false);
        Show(btnRM, false);
        ExpandDescPanel(true);
        return;
    }
    DataPack* pack = CurrentPack();
    // Having no pack is treated like a pack with one mode: the single button is shown.
    if (!pack || pack->GetVOPackCount() <= 1) {
        Show(btnRO, true);
        Show(btnRM, false);
    } else {
        Show(btnRO, false);
        Show(btnRM, true);
        ShowModeButtons(Prefs::GetInt(keys::kVoMode));
    }
    ExpandDescPanel(false);
}

void mainVDesc::ExpandDescPanel(bool setActive) {
    if (aScrView) aScrView->SetTrigger(setActive ? "putout" : "putin");
    isDescPanelExpanded = setActive;
}

void mainVDesc::CheckAudio() {
    const int mode = Prefs::GetInt(keys::kVoMode);
    StopRoutine(loadAudio);
    // The stored mode equals the one pVDesc compares with, so nothing is switched and only
    // playback restarts.
    pVDesc(mode);
}

void mainVDesc::pVDesc(int mode) {
    if (mode >= 0 && mode != Prefs::GetInt(keys::kVoMode)) {
        Prefs::SetInt(keys::kVoMode, mode);
        if (DataPack* pack = CurrentPack()) pack->SetPackMode();
        if (langCtrl) langCtrl->GetVOSet();
    }
    // Without this, an earlier routine still waiting for its clip could start it over the new one.
    StopRoutine(loadAudio);
    loadAudio = StartRoutine(waitPDesc());
}

platform::Routine mainVDesc::waitPDesc() {
    // The routine can resume after the component is gone, so both references are tested again
    // after every frame waited.
    platform::Ref<mainVDesc> self(this);
    platform::Ref<platform::AudioSource> source(GetComponent<platform::AudioSource>());
    VOPack* pack = mainLangLib::currDescSet.get();
    if (!pack || !source) co_return;
    std::shared_ptr<platform::AudioClip> clip = pack->getVoClip(Prefs::GetString(keys::kCDino));
    if (!clip) {
        // No clip for this dinosaur: the previous description must not go on speaking.
        if (source->isPlaying()) source->Stop();
        co_return;
    }
    while (!clip->loaded()) {
        co_await platform::NextFrame();
        if (!self || !source) co_return;
    }
    source->clip = clip;
    source->Play();
}
