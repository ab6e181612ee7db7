/*
 * Enters the UI component classes of several namespaces into one type registry, pairing each class
 * with a text name. The name is the class's own name without its namespace, so classes from
 * TesselKit, its UI and DialogSystem namespaces and the global namespace share a single flat list,
 * and a class added here needs a name that is not taken yet. The headers above supply the classes
 * the template calls are made with, so a new entry needs its include as well.
 */
#include "ui/UiTypes.h"

#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "ui/AudioController.h"
#include "ui/AudioControls.h"
#include "ui/Blink.h"
#include "ui/ButtonClick.h"
#include "ui/ButtonToggleSwapImage.h"
#include "ui/ButtonToggler.h"
#include "ui/DialogSystem/DialogBox.h"
#include "ui/DialogSystem/NotificationBox.h"
#include "ui/DialogSystem/NotificationManager.h"
#include "ui/DialogSystem/TutorialPanel.h"
#include "ui/ExitAppButton.h"
#include "ui/LoopTypingTween.h"
#include "ui/MessageBox.h"
#include "ui/PlayVideoButton.h"
#include "ui/ScenePlayAudio.h"
#include "ui/TweenController.h"
#include "ui/UI/BlockingPanel.h"
#include "ui/UI/ButtonPanel.h"
#include "ui/UI/ImagePanel.h"
#include "ui/UI/TKButton.h"
#include "ui/UI/TextPanel.h"
#include "ui/VideoController.h"
#include "ui/ViewportAnchor.h"
#include "ui/base_Btn.h"
#include "ui/btn_Menu.h"
#include "ui/btn_getCard.h"
#include "ui/btn_instruction.h"
#include "ui/btn_menu.h"
#include "ui/btn_sound.h"
#include "ui/exitApp.h"
#include "ui/mainCtrl.h"
#include "ui/rot_menu.h"
#include "ui/tap_start.h"

namespace kestrel {

void RegisterUiTypes(platform::TypeRegistry& types) {
    types.Register<TesselKit::AudioController>("AudioController");
    types.Register<TesselKit::Blink>("Blink");
    types.Register<TesselKit::UI::BlockingPanel>("BlockingPanel");
    types.Register<TesselKit::ButtonClick>("ButtonClick");
    types.Register<TesselKit::UI::ButtonPanel>("ButtonPanel");
    types.Register<TesselKit::ButtonToggleSwapImage>("ButtonToggleSwapImage");
    types.Register<TesselKit::ButtonToggler>("ButtonToggler");
    types.Register<TesselKit::DialogSystem::DialogBox>("DialogBox");
    types.Register<ExitAppButton>("ExitAppButton");
    types.Register<TesselKit::UI::ImagePanel>("ImagePanel");
    types.Register<TesselKit::LoopTypingTween>("LoopTypingTween");
    types.Register<TesselKit::MessageBox>("MessageBox");
    // MuteAudioToggle, PlayAudioButton, StopAudioButton and VolumeSlider have no include above
    // that bears their name; their declarations arrive through other headers. Removing an include
    // because no entry matches its file name can therefore break these lines.
    types.Register<TesselKit::UI::MuteAudioToggle>("MuteAudioToggle");
    types.Register<TesselKit::DialogSystem::NotificationBox>("NotificationBox");
    types.Register<TesselKit::DialogSystem::NotificationManager>("NotificationManager");
    types.Register<TesselKit::UI::PlayAudioButton>("PlayAudioButton");
    types.Register<TesselKit::UI::PlayVideoButton>("PlayVideoButton");
    types.Register<TesselKit::UI::ScenePlayAudio>("ScenePlayAudio");
    types.Register<TesselKit::UI::StopAudioButton>("StopAudioButton");
    types.Register<TesselKit::UI::TKButton>("TKButton");
    types.Register<TesselKit::UI::TextPanel>("TextPanel");
    types.Register<TesselKit::DialogSystem::TutorialPanel>("TutorialPanel");
    types.Register<TesselKit::TweenController>("TweenController");
    types.Register<TesselKit::VideoController>("VideoController");
    types.Register<ViewportAnchor>("ViewportAnchor");
    types.Register<TesselKit::UI::VolumeSlider>("VolumeSlider");
    types.Register<base_Btn>("base_Btn");
    // btn_Menu and btn_menu are two classes whose names differ only in case: this one resets a
    // menu through rstMenu, while btn_menu opens and closes the panel. Changing the case in just
    // one half of an entry still compiles but ties the name to the other class.
    types.Register<btn_Menu>("btn_Menu");
    types.Register<btn_getCard>("btn_getCard");
    types.Register<btn_instruction>("btn_instruction");
    types.Register<btn_menu>("btn_menu");
    types.Register<btn_sound>("btn_sound");
    types.Register<exitApp>("exitApp");
    types.Register<mainCtrl>("mainCtrl");
    types.Register<rot_menu>("rot_menu");
    types.Register<tap_start>("tap_start");
}

}  // namespace kestrel
