/*
 * Takes a photo through OpenCamera and saves it to the gallery. TakePicture starts the
 * ProcessPicture coroutine, which requests a photo, polls until it arrives or time runs out, and
 * then asks the user. A yes leads to SavePicture, which encodes and saves it. Between question and
 * answer the photo stays in OpenCamera, so SavePicture checks again that it is there.
 */
#include "capture/TakePictureButton.h"

#include "capture/ImageCapture.h"
#include "foundation/AppData.h"
#include "foundation/Config.h"
#include "foundation/DateTimeUtility.h"
#include "platform/capture/Gallery.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "ui/MessageBox.h"

namespace TesselKit {
namespace {

void Hide() { MessageBox::HideMessage(); }

}  // namespace

void TakePictureButton::Describe(platform::TypeInfo<TakePictureButton>& t) {
    t.Field("openCamera", &TakePictureButton::openCamera)
        .Method("TakePicture", &TakePictureButton::TakePicture)
        .Method("SavePicture", &TakePictureButton::SavePicture);
}

void TakePictureButton::TakePicture() {
    if (waiting_) return;
    StartRoutine(ProcessPicture());
}

platform::Routine TakePictureButton::ProcessPicture() {
    // Must be cleared on both ways out of the wait, or TakePicture would ignore every later press.
    waiting_ = true;
    co_await platform::EndOfFrame();
    if (OpenCamera* camera = openCamera.get()) {
        // The old photo has to go first, because the loop below takes any photo it finds as the
        // new one.
        camera->photo.reset();
        camera->TakePhoto();
    }
    // Without a camera picture the button would wait for ever; it gives up and says so.
    const float until = platform::Time::realtimeSinceStartup() + kPictureWaitSeconds;
    while (!openCamera || !openCamera->photo) {
        // Without an OpenCamera it gives up at once. Otherwise a wait begun at 10.0 s ends at 12.0
        // s.
        if (!openCamera || platform::Time::realtimeSinceStartup() >= until) {
            platform::Log::Warning("No camera picture for the photo");
            waiting_ = false;
            co_return;
        }
        co_await platform::NextFrame();
    }
    waiting_ = false;
    // The user may answer after this button has gone, so the callback holds a Ref and looks it up
    // instead of capturing `this`.
    platform::Ref<TakePictureButton> self(this);
    MessageBox::ShowMessage(Enum::MessageType::YES_NO, "Do you want to save the picture to your galery?", [self] {
        if (TakePictureButton* b = self.get()) b->SavePicture();
    }, Hide);
}

void TakePictureButton::SavePicture() {
    MessageBox::HideMessage();
    OpenCamera* camera = openCamera.get();
    if (!camera || !camera->photo) return;
    const std::string name =
        Config::FILE_PREFIX + DateTimeUtility::GetDateTimeAsString(Config::FILE_DATE_FORMAT) + Config::EXT_PICTURE_FORMAT;
    const std::string png = Capture::ImageCapture::EncodeRgbPng(*camera->photo);
    platform::GallerySaveResult result;
    if (!png.empty()) result = platform::Gallery::SaveImage(png, Config::FILE_FOLDER, name);
    else result.error = "the photo could not be encoded";
    if (!result.error.empty()) platform::Log::Error("Picture has not been saved: " + result.error);
    if (result.saved()) {
        MessageBox::ShowMessage(Enum::MessageType::OK, "Picture has been saved.", Hide);
        return;
    }
    MessageBox::ShowMessage(Enum::MessageType::OK,
                            "Picture has not been saved. You need give app permission to save the picture in your storage.",
                            Hide);
    AppData::RequestPermission(Enum::Permission::STORAGE);
}

}  // namespace TesselKit
