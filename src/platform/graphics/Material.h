#pragma once
// A material: the shader a renderer draws with and the shader's named values (floats,
// colours, textures). Loaded from "<name>.mat" files under Resources, or made in code.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Asset.h"
#include "platform/math/Color.h"

namespace platform {

class Texture;

class Material final : public Asset {
public:
    static constexpr const char* kColor = "_Color";
    static constexpr const char* kMainTex = "_MainTex";

    // Every material has "_Color" (white) and "_MainTex" (none).
    explicit Material(std::string shader = "Standard");
    // A copy with its own values, named "<name> (Instance)".
    std::shared_ptr<Material> Clone() const;

    const std::string& shader() const { return shader_; }
    void SetShader(std::string shader);

    // "_Color" and "_MainTex".
    Color color() const { return GetColor(kColor); }
    void SetColor(const Color& c) { SetColor(kColor, c); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture(kMainTex); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture(kMainTex, std::move(t)); }

    // A missing property reads as 0, a clear colour or no texture.
    bool HasProperty(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    int GetInt(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
    void SetInt(const std::string& name, int value) { SetFloat(name, static_cast<float>(value)); }
    Color GetColor(const std::string& name) const;
    void SetColor(const std::string& name, const Color& value);
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    void SetTexture(const std::string& name, std::shared_ptr<Texture> value);

    const std::map<std::string, float>& floats() const { return floats_; }
    const std::map<std::string, Color>& colors() const { return colors_; }
    const std::map<std::string, std::shared_ptr<Texture>>& textures() const { return textures_; }
    // Changes whenever a value changes (the renderer re-reads on a new version).
    std::uint64_t version() const { return version_; }

    // {"shader": "Blur", "color": [1, 1, 1, 1], "mainTexture": "res:Tex/a",
    //  "floats": {"_BlurAmount": 0}, "colors": {...}, "textures": {"_Mask": "res:Tex/m"}}.
    // Null and a message in `error` on a bad document.
    static std::shared_ptr<Material> FromJson(const nlohmann::json& j, std::string& error);

private:
    void Touch() { ++version_; }

    std::string shader_;
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
    std::map<std::string, std::shared_ptr<Texture>> textures_;
    std::uint64_t version_ = 1;
};

// Called by RegisterGraphicsLoaders: ".mat" files as Material.
void RegisterMaterialLoader();

}  // namespace platform
