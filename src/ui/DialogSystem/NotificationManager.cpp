/*
 * Turns a capture result or a free notice into one line and hands it to the current notification
 * box. SetCaptureDialog gets its line from NotificationConfig, SetNotification sends its text
 * through the brace check, and both end in Show. While no box is set, a notice is logged and not
 * kept for later.
 */
#include "ui/DialogSystem/NotificationManager.h"

#include <optional>

#include "platform/log/Log.h"
#include "ui/DialogSystem/NotificationBox.h"
#include "ui/DialogSystem/NotificationConfig.h"

namespace TesselKit::DialogSystem {
namespace {

// A format string without arguments; nullopt when it asks for one or has a lone brace.
std::optional<std::string> FormatWithoutArguments(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c != '{' && c != '}') {
            out += c;
            continue;
        }
        // A doubled brace yields one and skips its twin, so "{{a}}" becomes "{a}". In "{0}" the
        // brace is followed by '0', which gives nullopt, as does a brace at the very end.
        if (i + 1 < s.size() && s[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        return std::nullopt;
    }
    return out;
}

}  // namespace

void NotificationManager::Describe(platform::TypeInfo<NotificationManager>& t) {
    t.Base<MonoSingleton<NotificationManager>>().Field("notificationBox", &NotificationManager::notificationBox);
}

void NotificationManager::Start() {
    // Calling an empty std::function would throw. The hook is read only here, so it has to be set
    // before Start runs.
    if (connectGallerySaveResult) connectGallerySaveResult(*this);
}

void NotificationManager::SetCaptureDialog(std::string fileType, bool isSaved) {
    const std::string line = NotificationConfig::CaptureDialog(fileType, isSaved);
    // An empty line means CaptureDialog failed and has already logged the error.
    if (!line.empty()) Show(line);
}

void NotificationManager::SetNotification(const std::string& notification) {
    const std::optional<std::string> line = FormatWithoutArguments(notification);
    if (!line) {
        platform::Log::Error("NotificationManager: \"" + notification +
                             "\" is not a format string without arguments; nothing is shown");
        return;
    }
    Show(*line);
}

void NotificationManager::Show(const std::string& line) {
    NotificationBox* box = notificationBox.get();
    if (!box) {
        platform::Log::Warning("NotificationManager: no notification box in use; \"" + line + "\" is not shown");
        return;
    }
    DialogText text;
    // The title stays empty, so the box leaves label 0 alone and puts this line in textBoxes[1].
    text.content.push_back(line);
    box->SetText(text, kDuration);
}

}  // namespace TesselKit::DialogSystem
