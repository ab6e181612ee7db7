#pragma once
// Assets: things loaded from content files and shared (text, templates, textures, clips).
#include <memory>
#include <string>

#include "platform/core/Object.h"

namespace platform {

class Asset : public Object {
public:
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // "res:Path" or "stream:Path" as scene files name it; empty for assets made in code.
    std::string sourceText;

private:
    std::string name_;
};

class TextAsset final : public Asset {
public:
    TextAsset() = default;
    explicit TextAsset(std::string text) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }
    const std::string& bytes() const { return text_; }
private:
    std::string text_;
};

}  // namespace platform
