#pragma once
// The fields of a POST form. Sent url-encoded; sent as multipart once it holds a file part.
#include <string>
#include <vector>

namespace platform {

class WebForm {
public:
    struct Part {
        std::string name;
        std::string value;  // the text, or the file's bytes
        std::string fileName;
        std::string mimeType;
        bool isFile = false;
    };

    WebForm& AddField(std::string name, std::string value);
    WebForm& AddBinaryData(std::string name, std::string bytes, std::string fileName = "file.dat",
                           std::string mimeType = "application/octet-stream");

    bool IsMultipart() const;
    // "name=value&..." with both percent-encoded; file parts are left out.
    std::string UrlEncoded() const;
    const std::vector<Part>& parts() const { return parts_; }

private:
    std::vector<Part> parts_;
};

}  // namespace platform
