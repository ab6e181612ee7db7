/*
 * Loads the scene named in SCName on a release that follows a press, with prsd carrying the armed
 * state between the input events.
 */
#include "foundation/swScene.h"

#include "foundation/SceneLoader.h"

void swScene::Describe(platform::TypeInfo<swScene>& t) {
    t.Field("SCName", &swScene::SCName).Field("prsd", &swScene::prsd).Method("SWSC", &swScene::SWSC);
}

void swScene::SWSC(std::string s) { SceneLoader::LoadScene(s, 0); }

void swScene::OnPress() { prsd = true; }

void swScene::OnDragOff() { prsd = false; }

void swScene::OnRelease() {
    if (!prsd) return;
    prsd = false;
    SWSC(SCName);
}
