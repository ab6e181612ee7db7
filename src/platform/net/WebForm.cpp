/*
 * Collects form fields in the order they were added and writes them out url-encoded; the adders
 * return the form itself, so that calls can be chained.
 */
#include "platform/net/WebForm.h"

#include <algorithm>

#include "platform/net/Url.h"

namespace platform {

WebForm& WebForm::AddField(std::string name, std::string value) {
    parts_.push_back(Part{std::move(name), std::move(value), "", "", false});
    return *this;
}

WebForm& WebForm::AddBinaryData(std::string name, std::string bytes, std::string fileName, std::string mimeType) {
    parts_.push_back(Part{std::move(name), std::move(bytes), std::move(fileName), std::move(mimeType), true});
    return *this;
}

// One file part is enough, since url-encoding leaves file parts out.
bool WebForm::IsMultipart() const {
    return std::any_of(parts_.begin(), parts_.end(), [](const Part& p) { return p.isFile; });
}

std::string WebForm::UrlEncoded() const {
    std::string out;
    for (const Part& p : parts_) {
        if (p.isFile) continue;
        // Even an empty name and value add "=", so the text is empty only before the first field.
        if (!out.empty()) out.push_back('&');
        out += UrlEncode(p.name);
        out.push_back('=');
        out += UrlEncode(p.value);
    }
    return out;
}

}  // namespace platform
