/*
 * Composes the capture notice and turns an invalid_argument failure into an empty string, which
 * NotificationManager takes as nothing to show.
 */
#include "ui/DialogSystem/NotificationConfig.h"

#include <stdexcept>

#include "foundation/StringUtility.h"
#include "platform/log/Log.h"

namespace TesselKit::DialogSystem {

std::string NotificationConfig::CaptureDialog(const std::string& fileType, bool isSaved) {
    try {
        return StringUtility::FirstLetterToUpperCase(fileType) + " " + (isSaved ? saved : save_failed);
    } catch (const std::invalid_argument& e) {
        // Only invalid_argument is handled; other exceptions reach the caller.
        platform::Log::Error(std::string("NotificationConfig.CaptureDialog: ") + e.what());
        return std::string();
    }
}

}  // namespace TesselKit::DialogSystem
