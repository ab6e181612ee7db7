/*
 * Drives the display of one entry: Update or a completed press calls Begin, which starts the SDino
 * routine. SDino places the model, connects the action button and fills the labels, then waits
 * between the description, the spoken title and the description's audio. The texts come from dData
 * and defaultData, so SetData has to run before them. The stored current key decides whether an
 * entry's Update acts, and an active obj marks the entry as already shown.
 */
#include "dino/bDino.h"

#include <cctype>

#include "content/LocalDataManager.h"
#include "foundation/PrefKeys.h"
#include "localisation/LocalisedText.h"
#include "platform/animation/Animator.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/math/Vector3.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/RectTransform.h"
#include "rtl/RTL.h"

using platform::Prefs;
using platform::Vector3;
namespace keys = TesselKit::PrefKeys;

// rstVol is also scheduled by its name as a string, so the name here and in ConfigureActionButton
// must stay the same.
void bDino::Describe(platform::TypeInfo<bDino>& t) {
    t.Field("cSize", &bDino::cSize)
        .Field("iLv", &bDino::iLv)
        .Field("sLv", &bDino::sLv)
        .Field("GLLA", &bDino::GLLA)
        .Field("tPos", &bDino::tPos)
        .Field("obj", &bDino::obj)
        .Field("compObj", &bDino::compObj)
        .Field("actResp", &bDino::actResp)
        .Field("baseDinos", &bDino::baseDinos)
        .Field("pos", &bDino::pos)
        .Field("BA", &bDino::BA)
        .Field("idle", &bDino::idle)
        .Field("roar", &bDino::roar)
        .Field("action", &bDino::action)
        .Field("tName", &bDino::tName)
        .Field("tDSClass", &bDino::tDSClass)
        .Field("tDesc", &bDino::tDesc)
        .Field("mV", &bDino::mV)
        .Field("BGM", &bDino::BGM)
        .Field("mVDesc", &bDino::mVDesc)
        .Field("prsd", &bDino::prsd)
        .Method("SetData", &bDino::SetData)
        .Method("ReadOutDescriptionVO", &bDino::ReadOutDescriptionVO)
        .Method("checkBtnRO", &bDino::checkBtnRO)
        .Method("rstVol", &bDino::rstVol);
}

std::string bDino::Trim(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(b, e - b);
}

bool bDino::IsMissing(const std::string& text) {
    const std::string t = Trim(text);
    return t.empty() || t == "-";
}

std::string bDino::Get(const std::optional<Item>& item, const std::string& key) {
    if (!item) return {};
    auto it = item->find(key);
    return it == item->end() ? std::string() : it->second;
}

// Copies the items, so a later change of language reaches this entry only when SetData runs again.
// An entry missing from a table leaves its optional empty, and the text methods then see empty
// strings.
void bDino::SetData() {
    const std::string key = gameObject().name();
    const TesselKit::Tesselang::LanguagesData::Item* own = mainLangLib::lang.getItem(key);
    dData = own ? std::optional<Item>(*own) : std::nullopt;
    defaultData.reset();
    if (auto it = LocalDataManager::defaultLangData.find("eng"); it != LocalDataManager::defaultLangData.end())
        if (const auto* english = it->second.getItem(key)) defaultData = *english;
}

std::string bDino::NameText() const {
    const std::string own = Trim(Get(dData, "name"));
    return IsMissing(own) ? Trim(Get(defaultData, "name")) : own;
}

// Both parts are taken from the same language so that the line does not mix two: with a diet
// present but a subclass of "-", both come from English.
std::string bDino::DietClassText() const {
    const bool ownComplete = !IsMissing(Get(dData, "dietary")) && !IsMissing(Get(dData, "subclass"));
    const std::optional<Item>& from = ownComplete ? dData : defaultData;
    return Trim(Get(from, "dietary")) + " / " + Trim(Get(from, "subclass"));
}

// Only the test for a missing text trims; the description itself comes back with its white space.
std::string bDino::DescriptionText() const {
    const std::string own = Get(dData, "desc");
    return IsMissing(own) ? Get(defaultData, "desc") : own;
}

void bDino::Start() {
    if (mV && mV->aSource && mV->aSource->isPlaying()) mV->aSource->Stop();
}

void bDino::Begin() {
    if (tDesc) tDesc->text = " ";
    StartRoutine(SDino());
}

void bDino::Update() {
    if (Prefs::GetString(keys::kCDino) != gameObject().name()) return;
    // ShowOnStand activates obj, so this starts the display once and not on each frame; clearing
    // the stand for another entry deactivates it again.
    if (obj && !obj->activeSelf()) Begin();
    if (compObj) {
        const Vector3 target(cSize, cSize, cSize);
        // Each frame closes a part of the remaining gap: 0.02 s gives 0.03 of it, so compObj nears
        // cSize quickly at first and then more and more slowly.
        compObj->transform().SetLocalScale(Vector3::Lerp(compObj->transform().localScale(), target, platform::Time::deltaTime() * 1.5f));
    }
}

void bDino::OnRelease() {
    if (!prsd) return;
    prsd = false;
    if (obj && !obj->activeSelf()) Begin();
}

void bDino::ShowOnStand() {
    platform::Transform* stand = pos.size() > 1 ? pos[1].get() : nullptr;
    if (stand) {
        // Whatever stands there goes back to the models kept off the stand.
        if (stand->childCount() > 0) {
            stand->SetLocalScale(Vector3(1, 1, 1));
            // Moving a child away shifts the rest down, so index 0 is read until none is left.
            while (stand->childCount() > 0) {
                platform::Transform* shown = stand->GetChild(0);
                shown->SetParent(baseDinos.get(), true);
                shown->gameObject().SetActive(false);
            }
            if (actResp) actResp->SetActive(false);
        }
    }
    if (!obj) return;
    if (stand) obj->transform().SetParent(stand, true);
    // Set after the change of parent, since local angles are relative to the stand.
    obj->transform().SetLocalEulerAngles(Vector3(0, 90, 0));
    if (stand) stand->SetLocalEulerAngles(Vector3(0, 0, 0));
    obj->SetActive(true);
}

// Without a model child the button gets a null cObj, which makes its kena return at once.
void bDino::ConfigureActionButton() {
    platform::SceneObject* body = obj && obj->transform().childCount() > 0 ? &obj->transform().GetChild(0)->gameObject() : nullptr;
    platform::AudioSource* sfx = body ? body->GetComponent<platform::AudioSource>() : nullptr;
    if (btn_action* button = BA.get()) {
        button->cObj = body ? body->GetComponent<platform::Animator>() : nullptr;
        button->SFX = sfx;
        button->idle = idle;
        button->roar = roar;
        button->action = action;
    }
    if (sfx) {
        sfx->clip = idle;
        sfx->volume = 0.4f;
        sfx->Play();
    }
    if (BGM) BGM->volume = 0.5f;
    // A raise still pending from an earlier start would end the two quieter seconds too soon.
    CancelInvoke("rstVol");
    Invoke("rstVol", 2);
}

// Raises the source the action button holds at this moment, and looks under obj only when there is
// none.
void bDino::rstVol() {
    if (BA && BA->SFX) BA->SFX->volume = 0.8f;
    else if (obj && obj->transform().childCount() > 0)
        if (auto* sfx = obj->transform().GetChild(0)->gameObject().GetComponent<platform::AudioSource>()) sfx->volume = 0.8f;
}

void bDino::SetDescription(const std::string& text, bool rtl) {
    platform::Text* label = tDesc.get();
    if (!label) return;
    label->text = " ";
    std::string shown = text;
    if (rtl) {
        float width = 0;
        // Lines are broken short of the label's edge: a label 260 wide gives 200.
        if (auto* rect = dynamic_cast<platform::RectTransform*>(&label->transform())) width = rect->rect().width / 1.3f;
        const float size = static_cast<float>(label->fontSize);
        RTLService::RTL::Measure measure;
        if (platform::Text::widthOf)
            measure = [size](std::string_view s) { return platform::Text::widthOf(s, size, platform::FontStyle::Normal); };
        shown = RTLService::RTL::ConvertWordWrap(text, width, measure, RTLService::RTL::NumberFormat::Context, false);
        label->alignment = platform::TextAnchor::UpperRight;
        // The lines are already broken to the width and the converted text is in drawing order, so
        // wrapping it again in the label would misplace words.
        label->horizontalOverflow = platform::HorizontalWrapMode::Overflow;
    } else {
        label->alignment = platform::TextAnchor::UpperLeft;
        label->horizontalOverflow = platform::HorizontalWrapMode::Wrap;
    }
    label->text = shown;
}

// The button changes in two cases: a clip with the panel expanded turns it on, and no clip with
// the panel collapsed turns it off. In the other two it keeps its state. A missing pack counts as
// no clip.
void bDino::UpdateReadOutControls() {
    mainVDesc* controls = mVDesc.get();
    if (!controls) return;
    VOPack* pack = mainLangLib::currDescSet.get();
    if (!pack) {
        if (!controls->isDescPanelExpanded) controls->activateBtnRO(false);
        return;
    }
    const bool hasClip = pack->getVoClip(Prefs::GetString(keys::kCDino)) != nullptr;
    if (hasClip && controls->isDescPanelExpanded) controls->activateBtnRO(true);
    else if (!hasClip && !controls->isDescPanelExpanded) controls->activateBtnRO(false);
}

void bDino::ReadOutTitleVO() {
    platform::AudioSource* voice = mV ? mV->aSource.get() : nullptr;
    VOPack* titles = mainLangLib::currTitleSet.get();
    const std::string key = Prefs::GetString(keys::kCDino);
    std::shared_ptr<platform::AudioClip> clip = titles ? titles->getVoClip(key) : nullptr;
    if (!voice || !clip) {
        // The message names the first thing missing, in the order pack, clip, source.
        platform::Log::Info("Catch: " + std::string(!titles ? "no title voice-over pack" : !clip ? "no title clip for " + key : "no voice source"));
        return;
    }
    voice->clip = clip;
    voice->Play();
}

platform::Routine bDino::SDino() {
    // The component may be destroyed during a wait, so self is tested after each one before a
    // member is used again.
    platform::Ref<bDino> self(this);
    ShowOnStand();
    if (tDesc) tDesc->text.clear();
    if (GLLA && tPos) GLLA->lAPos = tPos->rotation();
    ConfigureActionButton();
    if (compObj && compObj->transform().childCount() > 1 && compObj->transform().GetChild(1)->gameObject().activeSelf()) {
        compObj->transform().GetChild(1)->gameObject().SetActive(false);
        compObj->transform().GetChild(0)->gameObject().SetActive(true);
    }
    const bool rtl = Prefs::GetInt(keys::kIsRtl) == 1;
    // The labels draw left to right: in a right-to-left language the name and the diet and class
    // line are converted as the description is, else they would read backwards, unjoined.
    auto shown = [rtl](const std::string& t) { return rtl ? RTLService::RTL::Convert(t, RTLService::RTL::NumberFormat::Context, false) : t; };
    for (auto [label, text] : {std::pair{tName.get(), NameText()}, std::pair{tDSClass.get(), DietClassText()}}) {
        if (!label) continue;
        label->text = shown(text);
        label->alignment = localisation::ReadingAlignment(label->alignment, rtl);
    }
    if (iLv) iLv->sprite = sLv;
    co_await platform::Seconds(0.2f);
    if (!self) co_return;
    SetDescription(DescriptionText(), rtl);
    // Speech left from an earlier entry has to end before the title uses the same source.
    if (mV && mV->aSource && mV->aSource->isPlaying()) mV->aSource->Stop();
    UpdateReadOutControls();
    ReadOutTitleVO();
    platform::Ref<platform::AudioSource> voice(mV ? mV->aSource.get() : nullptr);
    // The wait follows the source, not the clip; with nothing playing it falls through and only
    // the one second below remains.
    while (voice && voice->isPlaying()) {
        co_await platform::NextFrame();
        if (!self) co_return;
    }
    co_await platform::Seconds(1);
    if (!self) co_return;
    if (mVDesc) mVDesc->CheckAudio();
}

void bDino::ReadOutDescriptionVO() {
    if (mVDesc) mVDesc->CheckAudio();
}

void bDino::checkBtnRO() {
    if (mVDesc) mVDesc->CheckAudio();
}
