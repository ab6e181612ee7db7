#pragma once
// The library viewer's read-out controller: the read-out button, the voice-over mode buttons,
// the description panel that opens and closes, and the spoken description of the current
// dinosaur in the current voice-over mode.
#include <vector>

#include "content/SceneRecords.h"
#include "localisation/mainLangLib.h"
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class mainVDesc : public platform::Component {
public:
    static void Describe(platform::TypeInfo<mainVDesc>& t);

    // Set when created, unless one is registered already.
    static inline platform::Ref<mainVDesc> Instance;

    platform::Ref<mainLangLib> langCtrl;
    // The single read-out button, and the group of mode buttons.
    platform::Ref<platform::SceneObject> btnRO;
    platform::Ref<platform::SceneObject> btnRM;
    bool isDescPanelExpanded = false;
    // Pressed and released looks of the mode buttons; elements 1 and 2 are used.
    std::vector<BtnVO> voBtns;
    platform::Ref<platform::Animator> aScrView;
    bool autoplay = false;
    platform::RoutineHandle loadAudio;

    // true: the read-out controls are shown (one button, or the mode buttons when the pack offers
    // more than one mode) and the panel closes; false: they are hidden and the panel opens.
    void activateBtnRO(bool y);
    void ExpandDescPanel(bool setActive);
    // Plays the description in the stored mode.
    void CheckAudio();
    // Plays the description in `mode` (stored first when it is another one); below 0: replays.
    void pVDesc(int mode);

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    platform::Routine waitPDesc();
    void ShowModeButtons(int mode);
};
