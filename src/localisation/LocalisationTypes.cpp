/*
 * Registers the localisation components with the type registry, so that they can be found by name.
 */
#include "localisation/LocalisationTypes.h"

#include "localisation/LangBasedVisibility.h"
#include "localisation/LangText.h"
#include "localisation/btn_lang.h"
#include "localisation/btn_setLang.h"
#include "localisation/mainFlags.h"
#include "localisation/mainLang.h"
#include "localisation/mainLangLib.h"
#include "localisation/tLang.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace kestrel {

// Each string repeats its class name exactly, including case. The compiler does not link the two,
// so renaming a class leaves its string as it was.
void RegisterLocalisationTypes(platform::TypeRegistry& types) {
    types.Register<LangBasedVisibility>("LangBasedVisibility");
    types.Register<LangText>("LangText");
    types.Register<btn_lang>("btn_lang");
    types.Register<btn_setLang>("btn_setLang");
    types.Register<mainFlags>("mainFlags");
    types.Register<mainLang>("mainLang");
    types.Register<mainLangLib>("mainLangLib");
    types.Register<tLang>("tLang");
}

}  // namespace kestrel
