#pragma once
// Reports capture results and other short notices through the notification box in use.
// A self-making singleton (template !TesselKit/Prefab/NotificationManager).
//
//   NotificationManager::Instance()->SetCaptureDialog("image", true);   // "Image has been saved."
#include <functional>
#include <string>

#include "foundation/MonoSingleton.h"

namespace TesselKit::DialogSystem {

class NotificationBox;

class NotificationManager : public MonoSingleton<NotificationManager> {
public:
    static void Describe(platform::TypeInfo<NotificationManager>& t);

    static constexpr float kDuration = 3;

    platform::Ref<NotificationBox> notificationBox;

    // Subscribes SetCaptureDialog to the gallery saver's result event (file type word, saved or
    // not). That event belongs to the capture subsystem, which builds on this one, so it sets
    // this hook; until it does, no capture notification is shown.
    static inline std::function<void(NotificationManager&)> connectGallerySaveResult;

    void Start() override;
    // One line, NotificationConfig::CaptureDialog(fileType, isSaved), for 3 seconds.
    void SetCaptureDialog(std::string fileType, bool isSaved);
    // The line as a format string without arguments: "{{" and "}}" become "{" and "}". A line
    // with a placeholder or a lone brace logs an error and shows nothing.
    void SetNotification(const std::string& notification);

private:
    void Show(const std::string& line);
};

}  // namespace TesselKit::DialogSystem
