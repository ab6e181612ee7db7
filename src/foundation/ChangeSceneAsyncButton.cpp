/*
 * Hands the scene's number to whichever TransitionController exists at the moment of the click;
 * with none, the click does nothing and no error is logged.
 */
#include "foundation/ChangeSceneAsyncButton.h"

#include "foundation/TransitionController.h"

namespace TesselKit {

void ChangeSceneAsyncButton::Describe(platform::TypeInfo<ChangeSceneAsyncButton>& t) {
    t.Field("scene", &ChangeSceneAsyncButton::scene).Method("OnClick", &ChangeSceneAsyncButton::OnClick);
}

void ChangeSceneAsyncButton::OnClick() {
    if (TransitionController* tc = TransitionController::Instance()) tc->LoadSceneAsync(static_cast<int>(scene), "");
}

}  // namespace TesselKit
