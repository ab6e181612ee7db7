/*
 * Keeps a material's values in one map per kind and builds materials from JSON documents. Setters
 * write an entry and then raise the version, so a reader that remembers an older number knows to
 * read again. The loader for ".mat" files reads the bytes, parses them and hands the result to
 * FromJson; a failure at any of these steps is logged with the path and gives null.
 */
#include "platform/graphics/Material.h"

#include "platform/core/JsonInput.h"
#include "platform/core/MathFields.h"
#include "platform/core/Resources.h"
#include "platform/folders/FileUtil.h"
#include "platform/graphics/Texture.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

// Bounds both the file read and the JSON parser: 1 << 20 is 1,048,576 bytes.
constexpr std::size_t kMaxMaterialBytes = 1u << 20;

}  // namespace

Material::Material(std::string shader) : shader_(std::move(shader)) {
    // These entries exist from the start, so HasProperty finds both names even when no document or
    // caller has set them.
    colors_[kColor] = Color::white;
    textures_[kMainTex] = nullptr;
}

// The maps are copied, so a later SetFloat on either material leaves the other alone, but texture
// entries still point to the same Texture objects. The copy's version starts at 1, so versions
// compare only within one material.
std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(shader_);
    copy->floats_ = floats_;
    copy->colors_ = colors_;
    copy->textures_ = textures_;
    copy->SetName(name() + " (Instance)");
    return copy;
}

void Material::SetShader(std::string shader) {
    shader_ = std::move(shader);
    Touch();
}

bool Material::HasProperty(const std::string& name) const {
    return floats_.count(name) || colors_.count(name) || textures_.count(name);
}

float Material::GetFloat(const std::string& name) const {
    // Looking up with find rather than operator[] keeps a read from adding an entry, which would
    // make HasProperty true.
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.f : it->second;
}

void Material::SetFloat(const std::string& name, float value) {
    floats_[name] = value;
    Touch();
}

Color Material::GetColor(const std::string& name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? Color::clear : it->second;
}

void Material::SetColor(const std::string& name, const Color& value) {
    colors_[name] = value;
    Touch();
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

void Material::SetTexture(const std::string& name, std::shared_ptr<Texture> value) {
    textures_[name] = std::move(value);
    Touch();
}

namespace {

// One value of a material document; false with `error` naming where it is.
template <class T>
bool LoadValue(const nlohmann::json& j, T& out, LoadContext& ctx, const std::string& where, std::string& error) {
    // Only FieldError becomes a message here; any other exception goes on to the caller.
    try {
        FieldTraits<T>::Load(j, out, ctx);
        return true;
    } catch (const FieldError& e) {
        error = where + ": " + e.what();
        return false;
    }
}

template <class T>
bool LoadNamed(const nlohmann::json& j, std::map<std::string, T>& out, LoadContext& ctx, const std::string& where,
               std::string& error) {
    if (!j.is_object()) {
        error = where + ": expected an object of named values";
        return false;
    }
    // The entry is created before its value loads, so a failure can leave a half-filled map;
    // FromJson then drops the whole material. Locations nest: a bad "_BlurAmount" is reported as
    // "floats._BlurAmount".
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!LoadValue(it.value(), out[it.key()], ctx, where + "." + it.key(), error)) return false;
    return true;
}

}  // namespace

std::shared_ptr<Material> Material::FromJson(const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) {
        error = "a material is a JSON object";
        return nullptr;
    }
    LoadContext ctx;
    ctx.loadAsset = [](const std::string& text, const std::type_info& wanted) {
        return Resources::LoadByReference(text, wanted);
    };
    auto m = std::make_shared<Material>();
    // Members are visited in key order, since nlohmann::json sorts object keys. So "color" is read
    // before "colors", and a "_Color" entry in the latter wins; likewise "textures" can replace
    // what "mainTexture" set.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        bool ok = true;
        if (key == "shader") ok = LoadValue(v, m->shader_, ctx, key, error);
        else if (key == "color") ok = LoadValue(v, m->colors_[kColor], ctx, key, error);
        else if (key == "mainTexture") ok = LoadValue(v, m->textures_[kMainTex], ctx, key, error);
        else if (key == "floats") ok = LoadNamed(v, m->floats_, ctx, key, error);
        else if (key == "colors") ok = LoadNamed(v, m->colors_, ctx, key, error);
        else if (key == "textures") ok = LoadNamed(v, m->textures_, ctx, key, error);
        else {
            error = key + ": unknown key (expected shader, color, mainTexture, floats, colors, textures)";
            ok = false;
        }
        if (!ok) return nullptr;
    }
    return m;
}

void RegisterMaterialLoader() {
    Resources::RegisterLoader(typeid(Material), {".mat"}, [](const std::string& path) -> std::shared_ptr<Asset> {
        auto bytes = ReadFile(path, kMaxMaterialBytes);
        if (!bytes) {
            Log::Error("material " + path + ": cannot be read");
            return nullptr;
        }
        std::string error;
        auto j = ParseJson(*bytes, &error, JsonLimits{kMaxMaterialBytes, 32});
        if (!j) {
            Log::Error("material " + path + ": " + error);
            return nullptr;
        }
        auto m = Material::FromJson(*j, error);
        if (!m) Log::Error("material " + path + ": " + error);
        return m;
    });
}

}  // namespace platform
