/*
 * Hides the interface, saves what is on screen as a PNG and passes the file to the platform's
 * sharing. bScreenCap does the hiding, and takeScreenshoot starts the routine that waits for the
 * end of the frame, reads the pixels, writes the file, calls Restore and shares. takeScreenshoot
 * hides nothing itself, so bScreenCap has to run before it if the interface is to stay out of the
 * picture.
 */
#include "capture/btn_share.h"

#include "capture/CaptureConfig.h"
#include "capture/ImageCapture.h"
#include "dino/btn_drive.h"
#include "foundation/DateTimeUtility.h"
#include "platform/capture/Share.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/folders/FileUtil.h"
#include "platform/folders/Folders.h"
#include "platform/graphics/Renderer.h"
#include "platform/graphics/SpriteRenderer.h"
#include "platform/graphics/Texture.h"
#include "platform/log/Log.h"
#include "platform/render/ScreenCapture.h"
#include "platform/ui/Image.h"

namespace {

// Touches child 0 alone; a sprite without children is left as it is.
void ShowFirstChild(platform::SpriteRenderer& r, bool shown) {
    platform::Transform& t = r.transform();
    if (t.childCount() > 0) t.GetChild(0)->gameObject().SetActive(shown);
}

}  // namespace

void btn_share::Describe(platform::TypeInfo<btn_share>& t) {
    t.Field("rMenu", &btn_share::rMenu)
        .Field("rBG", &btn_share::rBG)
        .Field("gAdditionalFeaatures", &btn_share::gAdditionalFeaatures)
        .Field("GOHde", &btn_share::GOHde)
        .Field("SRHde", &btn_share::SRHde)
        .Field("ImgHde", &btn_share::ImgHde)
        .Field("isProcessing", &btn_share::isProcessing)
        .Method("bScreenCap", &btn_share::bScreenCap)
        .Method("takeScreenshoot", &btn_share::takeScreenshoot)
        .Method("bSCCancelCheck", &btn_share::bSCCancelCheck);
}

void btn_share::bScreenCap() {
    // The background follows the menu: with rMenu unset, rBG is not touched. Restore nests the two
    // the same way, so the pair stays in step.
    if (platform::Renderer* menu = rMenu.get()) {
        menu->SetEnabled(false);
        if (platform::Renderer* bg = rBG.get()) bg->SetEnabled(false);
    }
    if (platform::SceneObject* g = gAdditionalFeaatures.get()) g->SetActive(false);
    for (const auto& o : GOHde)
        if (o) o->SetActive(false);
    for (const auto& r : SRHde)
        if (platform::SpriteRenderer* s = r.get()) {
            s->SetEnabled(false);
            // Disabling the renderer does not deactivate child objects, so the first child is
            // switched separately.
            ShowFirstChild(*s, false);
        }
    for (const auto& i : ImgHde)
        if (i) i->SetEnabled(false);
}

void btn_share::takeScreenshoot() { StartRoutine(ShareScreenshot()); }

void btn_share::bSCCancelCheck(platform::SceneObject* gObj) {
    // While onDrive is set the object keeps its present state.
    if (btn_drive::onDrive) return;
    if (gObj) gObj->SetActive(true);
}

// Switches everything on without remembering earlier states, so a listed object that was already
// off before bScreenCap ends up shown.
void btn_share::Restore() {
    if (platform::Renderer* menu = rMenu.get()) {
        menu->SetEnabled(true);
        if (platform::Renderer* bg = rBG.get()) bg->SetEnabled(true);
    }
    for (const auto& o : GOHde)
        if (o) o->SetActive(true);
    for (const auto& r : SRHde)
        if (platform::SpriteRenderer* s = r.get()) {
            s->SetEnabled(true);
            ShowFirstChild(*s, true);
        }
    for (const auto& i : ImgHde)
        if (i) i->SetEnabled(true);
}

platform::Routine btn_share::ShareScreenshot() {
    isProcessing = true;
    // Waiting lets the frame be drawn with the interface hidden before its pixels are read.
    co_await platform::EndOfFrame();
    const std::string name = TesselKit::DateTimeUtility::GetDateTimeAsString(TesselKit::Capture::CaptureConfig::dateTimeFormat) + ".png";
    const std::filesystem::path file = platform::Folders::PersistentDataPath() / name;
    std::string png;
    if (auto picture = platform::ScreenCapture::ReadPixels()) png = TesselKit::Capture::ImageCapture::EncodeRgbPng(*picture);
    // This reason stands when no picture was read: png is then empty and the write is skipped.
    // Otherwise WriteFileAtomic receives the string to report its own failure.
    std::string why = "the screen could not be read";
    const bool written = !png.empty() && platform::WriteFileAtomic(file, png, &why);
    // Comes before the result is looked at, so the interface returns after a failed write too.
    Restore();
    if (!written) {
        platform::Log::Error("Screenshot not written to " + file.string() + ": " + why);
    } else {
        // The file is a PNG and says so.
        platform::Share::ShareFile({file.string(), kShareText, kShareSubject, "image/png", kShareTitle});
    }
    isProcessing = false;
}
