#pragma once
// A push button: onClick runs when a press and release land on it while it is interactable.
#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace platform {

class Button : public Selectable, public IPointerClickHandler {
public:
    static void Describe(TypeInfo<Button>& t);

    Event<> onClick;

    // Clicks it from code (only when active and interactable, as a pointer would).
    void Press();
    void OnPointerClick(PointerEventData& e) override;
};

}  // namespace platform
