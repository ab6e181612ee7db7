/*
 * Clones a template button once per language code and gives each clone its name, label and flag
 * sprite. Start launches a routine that loads the pictures one at a time, so the buttons appear in
 * list order as their flags arrive. Codes and country names come from parallel lists read with the
 * same index.
 */
#include "localisation/mainFlags.h"

#include <cctype>

#include "content/LocalDataManager.h"
#include "content/ResourceLoader.h"
#include "localisation/FlagTexture.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

void mainFlags::Describe(platform::TypeInfo<mainFlags>& t) {
    t.Field("pFlag", &mainFlags::pFlag).Field("tFlag", &mainFlags::tFlag).Field("totLang", &mainFlags::totLang);
}

void mainFlags::Start() { StartRoutine(BuildFlags()); }

platform::Routine mainFlags::BuildFlags() {
    totLang = static_cast<int>(LocalDataManager::sk2country.size());
    for (int i = 0; i < totLang; ++i) {
        // The count comes from sk2country but the codes from sk_country, so with 12 counted and 10
        // codes the loop ends at i = 10.
        if (i >= static_cast<int>(ResourceLoader::sk_country.size()) || !tFlag || !pFlag) break;
        const std::string code = ResourceLoader::sk_country[i];
        auto flag = std::make_shared<localisation::FlagResult>();
        co_await localisation::LoadFlag(code, flag);
        if (!tFlag || !pFlag) co_return;  // the panel went while the picture loaded

        platform::SceneObject* copy = platform::Instantiate(*tFlag, pFlag.get());
        copy->SetName(code);
        if (copy->transform().childCount() > 0) {
            platform::SceneObject& label = copy->transform().GetChild(0)->gameObject();
            label.SetName(i < static_cast<int>(ResourceLoader::country.size()) ? ResourceLoader::country[i] : "Text");
            std::string upper = code;
            // toupper is undefined for negative char values, hence the cast to unsigned char;
            // "eng" becomes "ENG".
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (auto* text = label.GetComponent<platform::Text>()) text->text = upper;
        }
        copy->transform().SetLocalPosition(platform::Vector3(0, 0, 0));
        copy->transform().SetLocalScale(platform::Vector3(1, 1, 1));
        // A clone whose flag failed keeps its name and label but is hidden, and the loop goes on
        // with the next code.
        if (!flag->error.empty()) {
            platform::Log::Error(flag->error);
            copy->SetActive(false);
            continue;
        }
        if (auto* image = copy->GetComponent<platform::Image>()) image->sprite = flag->sprite;
        copy->SetActive(true);
    }
}
