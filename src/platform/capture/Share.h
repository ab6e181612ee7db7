#pragma once
// Sharing a file from a desktop. Every share is logged ("Share <file>") and kept in shared();
// only with the setting "share.open" true is the file also handed to the desktop's handler
// (xdg-open, one argument, no shell). Otherwise the share counts as done.
#include <string>
#include <vector>

namespace platform {

struct ShareRequest {
    std::string file;      // full path of an existing file
    std::string text;      // message to go with it
    std::string subject;
    std::string mimeType;
    std::string title;     // title of the chooser
};

class Share {
public:
    // False (with an error line) when the file does not exist; nothing is opened then.
    static bool ShareFile(const ShareRequest& request);
    static const std::vector<ShareRequest>& shared();
    static void ClearShared();
};

}  // namespace platform
