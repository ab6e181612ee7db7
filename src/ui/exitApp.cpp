/*
 * Counts Escape events in exit to tell the opening press from the confirming one. Update opens the
 * prompt and advances the count, while OnGUI draws it and lets a tap reset both the count and
 * openExitDialog, which the two methods share.
 */
#include "ui/exitApp.h"

#include "platform/core/SceneObject.h"
#include "platform/device/Application.h"
#include "platform/graphics/Screen.h"
#include "platform/input/Input.h"
#include "platform/ui/Gui.h"

void exitApp::Describe(platform::TypeInfo<exitApp>& t) {
    t.Field("gMInfo", &exitApp::gMInfo)
        .Field("openExitDialog", &exitApp::openExitDialog)
        .Field("exitText", &exitApp::exitText)
        .Field("exit", &exitApp::exit);
}

void exitApp::Start() {
    exit = 0;
    openExitDialog = false;
}

void exitApp::Update() {
    using platform::Input;
    using platform::KeyCode;
    if (Input::GetKeyDown(KeyCode::Escape) && !openExitDialog) {
        if (gMInfo) gMInfo->SetActive(false);
        openExitDialog = true;
        exit = 1;
    }
    if (openExitDialog && Input::GetKeyUp(KeyCode::Escape)) {
        // The opening press sets 1 and its own release makes 2, so only the release of the second
        // press reaches 3 and quits.
        ++exit;
        if (exit > 2) platform::Application::Quit();
    }
}

void exitApp::OnGUI(platform::Gui& gui) {
    if (!openExitDialog) return;
    const int w = platform::Screen::width();
    const int h = platform::Screen::height();
    // An invisible button over the whole screen: a tap anywhere closes the prompt.
    const platform::Color tint = gui.color;
    gui.color = platform::Color(0, 0, 0, 0);
    const bool tapped = gui.Button(platform::Rect(1, 1, static_cast<float>(w), static_cast<float>(h)), "");
    gui.color = tint;
    if (tapped) {
        exit = 0;
        openExitDialog = false;
        return;
    }
    // On a 1920 x 1080 screen the picture is 432 x 90, so x is 744 and y is 495.
    const int x = (w - h * 2 / 5) / 2;  // (w - h / 2.5) * 0.5 in whole pixels
    const int y = (h - h / 12) / 2;
    if (exitText) gui.DrawTexture(platform::Rect(static_cast<float>(x), static_cast<float>(y), h / 2.5f, h / 12.f), exitText.get());
}
