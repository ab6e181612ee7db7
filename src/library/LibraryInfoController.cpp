/*
 * Fills the information panel with the texts of the library item that was just selected. Start
 * subscribes to the object viewer's OnObjectActivated, and from then on its index picks the entry
 * in mainInfo's data. The models and the texts must therefore be listed in the same order.
 */
#include "library/LibraryInfoController.h"

#include <string>

#include "library/ObjectViewerController.h"
#include "platform/log/Log.h"

void LibraryInfoController::Describe(platform::TypeInfo<LibraryInfoController>& t) {
    t.Field("icon", &LibraryInfoController::icon)
        .Field("title", &LibraryInfoController::title)
        .Field("description", &LibraryInfoController::description)
        .Field("additionalInformation", &LibraryInfoController::additionalInformation)
        .Field("mainInfo", &LibraryInfoController::mainInfo)
        .Method("SetInformation", &LibraryInfoController::SetInformation);
}

void LibraryInfoController::Awake() {
    if (!instance) instance = this;
}

void LibraryInfoController::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void LibraryInfoController::Start() {
    // Without a viewer at this moment the panel is not subscribed; Start does not try again later.
    if (ObjectViewerController* viewer = ObjectViewerController::instance.get())
        viewer->OnObjectActivated.AddListener(this, &LibraryInfoController::SetInformation);
}

void LibraryInfoController::SetInformation(int index) {
    ::mainInfo* info = mainInfo.get();
    if (!info || index < 0 || index >= static_cast<int>(info->data.size())) {
        platform::Log::Warning("LibraryInfoController: no information for item " + std::to_string(index));
        return;
    }
    const DinoLibraryInfoData& item = info->data[static_cast<std::size_t>(index)];
    if (title) title->text = item.title;
    if (description) description->text = item.thirdGrade;
    const std::vector<std::string> more = item.GetAdditionalData();
    // Both lines go into the first text field: "Herbivore" and "Sauropod" show as
    // "Herbivore/Sauropod".
    if (!additionalInformation.empty() && additionalInformation[0] && more.size() >= 2)
        additionalInformation[0]->text = more[0] + "/" + more[1];
}
