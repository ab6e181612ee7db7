#pragma once
// The language component of the library's dinosaur viewer: when its scene starts it picks the
// current language's texts and the voice-over packs of the current language and mode, and has
// every dinosaur entry of the scene fill itself from them.
#include <memory>
#include <string>

#include "content/LanguagesData.h"
#include "content/VOPack.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/graphics/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class mainLangLib : public platform::Component {
public:
    static void Describe(platform::TypeInfo<mainLangLib>& t);

    // --- class-wide: kept until the next viewer scene starts or GetVOSet runs ---
    // The texts the info panel shows.
    static inline TesselKit::Tesselang::LanguagesData lang;
    // The title and description voice-over packs of the current language and mode, or none.
    static inline platform::Ref<VOPack> currTitleSet;
    static inline platform::Ref<VOPack> currDescSet;

    platform::Ref<platform::Text> dino_desc;
    platform::Ref<platform::Image> lv;
    int vo_mode = 1;

    // Reads "vo_mode" (writing 1 when absent) and takes the packs of the current data pack.
    void GetVOSet();
    // Shows a dinosaur's level picture.
    void SetDesc(const std::shared_ptr<platform::Sprite>& sLv);
    // Checks the voice-over sets in use: the current data pack's sets of "vo_mode" (or, when the
    // pack does not offer that mode, the sets it names itself) are made again when their
    // instances are gone, and the class-wide sets are read anew. Then drops the current
    // description pack when the built-in bundle of `language` carries its own description
    // voice-over. Started when the viewer scene starts.
    platform::Routine checkVOSet(std::string language);
    // The language whose texts the viewer shows: "lang" when its texts are loaded, else "eng".
    static std::string CurrentLanguage();

    void Start() override;

private:
    void CheckPackSets(const std::string& language);
    void StartCheckVOSet(const std::string& language) { StartRoutine(checkVOSet(language)); }
};
