#pragma once
// The fun-fact button: opens and closes a panel with the selected dinosaur's fun fact in the
// current language (right to left for Persian, Arabic and Hebrew).
#include <memory>
#include <string>
#include <vector>

#include "localisation/mainLang.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/graphics/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class btn_FFact : public platform::Component {
public:
    static void Describe(platform::TypeInfo<btn_FFact>& t);

    platform::Ref<platform::SceneObject> PFFact;        // the panel
    platform::Ref<platform::Text> fFact;                // its label
    std::string factinfo;                               // the fun fact last fetched
    std::vector<std::shared_ptr<platform::Sprite>> yha;  // [0] closed, [1] open
    platform::Ref<platform::Image> ren;                 // the button's image
    platform::Ref<mainLang> mLang;                      // the scene's language state; found at start

    static inline int curDin = 0;
    static inline std::string displayed;  // key of the selected dinosaur

    void bFFact();
    void ActivateFunFactButton();
    void DeactivateFunFactButton();

    void Start() override;

    // The fun fact of a dinosaur in the current language ("lang"), the English one where that
    // is missing; "" when no language data is loaded.
    static std::string FunFactOf(const std::string& dinosaur);
    // The English fun fact; "" when there is none.
    static std::string EnglishFunFactOf(const std::string& dinosaur);
    // Puts a fun fact on a label the way the current language reads: converted and aligned to
    // the right for "per", "ara" and "heb", as it is and wrapping from the left otherwise.
    static void FillLabel(platform::Text& label, const std::string& fact);
};
