/*
 * Builds a dialog button from its text and an optional callback.
 */
#include "ui/DialogSystem/DialogButton.h"

namespace TesselKit::DialogSystem {

DialogButton::DialogButton(std::string text, std::function<void()> callback) : mainText(std::move(text)) {
    // Calling an empty std::function would throw, so none is subscribed.
    if (callback) onClick.AddListener(std::move(callback));
}

}  // namespace TesselKit::DialogSystem
