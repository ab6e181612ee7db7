#pragma once
// The texts of the capture notifications.
#include <string>

namespace TesselKit::DialogSystem {

class NotificationConfig {
public:
    static inline const std::string saved = "has been saved.";
    static inline const std::string save_failed = "has not been saved.";

    // "Image has been saved.": the file type with its first letter in upper case, a space, and
    // `saved` or `save_failed`. An empty file type logs an error and gives "".
    static std::string CaptureDialog(const std::string& fileType, bool isSaved);
};

}  // namespace TesselKit::DialogSystem
