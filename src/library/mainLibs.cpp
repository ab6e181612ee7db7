/*
 * Switches between the list page and the viewer page and moves the current item by preference.
 * Both OpenItem and the arrow keys only write "cv"; the item count comes from the swipe control,
 * so indices are checked against the row it really has.
 */
#include "library/mainLibs.h"

#include <string>

#include "foundation/PrefKeys.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"

using platform::Prefs;
namespace keys = TesselKit::PrefKeys;

void mainLibs::Describe(platform::TypeInfo<mainLibs>& t) {
    t.Field("listPage", &mainLibs::listPage)
        .Field("viewerPage", &mainLibs::viewerPage)
        .Field("swipe", &mainLibs::swipe)
        .Field("startOnViewer", &mainLibs::startOnViewer)
        .Method("OpenItem", &mainLibs::OpenItem)
        .Method("ShowList", &mainLibs::ShowList);
}

// maxValue is the last index, not a count. Without a swipe control the count is 0, so OpenItem
// refuses every index and Step does nothing.
int mainLibs::ItemCount() const { return swipe ? swipe->maxValue + 1 : 0; }

void mainLibs::Start() { ShowViewer(startOnViewer); }

void mainLibs::ShowViewer(bool viewer) {
    if (listPage) listPage->SetActive(!viewer);
    if (viewerPage) viewerPage->SetActive(viewer);
    if (swipe) swipe->allowInput = viewer;
}

void mainLibs::OpenItem(int index) {
    if (index < 0 || index >= ItemCount()) {
        platform::Log::Warning("mainLibs: no item " + std::to_string(index));
        return;
    }
    Prefs::SetInt(keys::kCv, index);
    ShowViewer(true);
}

void mainLibs::ShowList() { ShowViewer(false); }

void mainLibs::Step(int direction) {
    const int count = ItemCount();
    // Also keeps the remainder below from dividing by zero.
    if (count <= 0) return;
    // C++ remainders keep the sign, hence the added count: with 5 items, going back from 0 gives
    // -1, then 4; going on from 4 gives 5, then 0.
    const int next = ((Prefs::GetInt(keys::kCv) + direction) % count + count) % count;
    Prefs::SetInt(keys::kCv, next);
}

void mainLibs::Update() {
    if (!viewerPage || !viewerPage->activeInHierarchy()) return;
    if (platform::Input::GetKeyDown(platform::KeyCode::RightArrow)) Step(+1);
    if (platform::Input::GetKeyDown(platform::KeyCode::LeftArrow)) Step(-1);
}
