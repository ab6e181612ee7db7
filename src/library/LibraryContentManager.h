#pragma once
// Chooses which dinosaurs the library shows: the standard set always, the educational entries
// (tag "edu") once an educational card has been scanned or while the language is Japanese. One
// instance serves the whole run; a copy that a later scene brings hands its menu over and goes.
//
//   LibraryContentManager::Get()->CheckCardType(CARD_TYPE::EDU);   // an educational card was found
#include <string>
#include <vector>

#include "foundation/CARD_TYPE.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class LibraryContentManager : public platform::Component {
public:
    static void Describe(platform::TypeInfo<LibraryContentManager>& t);

    // The kept instance (null before the first one is created and once it is gone).
    static inline platform::Ref<LibraryContentManager> Instance;
    // Instance, or a bare one made on the spot (no menu) so that the card set is still stored.
    static LibraryContentManager* Get();

    // Object whose children are the library menu's dinosaur buttons, in display order.
    platform::Ref<platform::SceneObject> libMenuRoot;
    CARD_TYPE currentContentType = CARD_TYPE::SERIES_VIVO_PLUS;
    // The shown buttons in child order; a button's position here is its library index.
    std::vector<platform::Ref<platform::Transform>> activeDinos;
    // Educational mode as computed when the component first ran.
    bool isEdu = false;

    // Called by the card tracking when a card of `cardType` is recognised.
    void CheckCardType(CARD_TYPE cardType);
    // Shows every button of the menu, then hides again the "edu" ones unless `isEdu`.
    void GenerateLibraryButton(bool isEdu);
    // The library index of `button` among the shown ones, -1 when it is not one of them.
    int IndexOf(const platform::Transform* button) const;

    static std::string ToString(CARD_TYPE type);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool duplicate_ = false;
};
