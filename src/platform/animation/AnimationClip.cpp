/*
 * Reads animation clips from JSON and computes their values at a given time. Loading checks the
 * text from the outside in, from clip to curve to key, and the first error ends it with a message
 * and no clip. Each curve ends up as a sorted list of times and one flat array of floats, whose
 * layout is fixed by ReadCurve and relied on by Sample, so the two must change together. WrapTime
 * first maps running time into the clip's length; the curves are then sampled at the result.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/JsonInput.h"
#include "platform/core/Resources.h"
#include "platform/folders/FileUtil.h"
#include "platform/log/Log.h"
#include "platform/math/Quaternion.h"

namespace platform {
namespace {

constexpr std::size_t kMaxClipBytes = 16u << 20;
// Applies to each curve separately; the byte limit above covers the clip as a whole.
constexpr std::size_t kMaxKeys = 1u << 20;

struct PropertyName {
    const char* name;
    AnimatedProperty property;
};
// A new property needs a row here and a case in WidthOf, which decides how many numbers a key
// holds.
constexpr PropertyName kProperties[] = {
    {"localPosition", AnimatedProperty::LocalPosition},   {"localRotation", AnimatedProperty::LocalRotation},
    {"localEulerAngles", AnimatedProperty::LocalEulerAngles}, {"localScale", AnimatedProperty::LocalScale},
    {"anchoredPosition", AnimatedProperty::AnchoredPosition}, {"sizeDelta", AnimatedProperty::SizeDelta},
    {"alpha", AnimatedProperty::Alpha},                   {"active", AnimatedProperty::Active},
};

// "localPosition" gives component -1 and width 3; "localPosition.y" gives component 1 and width 1.
// The curve may be partly filled when this returns false.
bool ParseProperty(const std::string& text, AnimationCurve& c) {
    const auto dot = text.find('.');
    const std::string base = text.substr(0, dot);
    const PropertyName* found = nullptr;
    for (const auto& p : kProperties)
        if (base == p.name) found = &p;
    if (!found) return false;
    c.property = found->property;
    const int whole = AnimationCurve::WidthOf(c.property);
    if (dot == std::string::npos) {
        c.component = -1;
        c.width = whole;
        return true;
    }
    const std::string comp = text.substr(dot + 1);
    static const std::string kNames = "xyzw";
    // Properties of width 1 take no suffix, so "alpha.x" is refused.
    if (comp.size() != 1 || kNames.find(comp[0]) == std::string::npos || whole == 1) return false;
    c.component = static_cast<int>(kNames.find(comp[0]));
    // "sizeDelta.z" gives component 2 of a property with width 2 and fails here.
    if (c.component >= whole) return false;
    c.width = 1;
    return true;
}

// Appends `width` floats to `out`. A bad element can leave part of the value behind, so callers
// must drop the whole curve on false.
bool ReadValue(const nlohmann::json& j, int width, std::vector<float>& out) {
    if (width == 1) {
        if (j.is_boolean()) {
            out.push_back(j.get<bool>() ? 1.f : 0.f);
            return true;
        }
        if (!j.is_number()) return false;
        const float v = j.get<float>();
        // Tested after the conversion to float, so that a number too large for a float is refused
        // as well.
        if (!std::isfinite(v)) return false;
        out.push_back(v);
        return true;
    }
    if (!j.is_array() || j.size() != static_cast<std::size_t>(width)) return false;
    for (const auto& e : j) {
        if (!e.is_number() || !std::isfinite(e.get<float>())) return false;
        out.push_back(e.get<float>());
    }
    return true;
}

bool Fail(std::string& error, const std::string& text) {
    error = text;
    return false;
}

// Slopes by finite differences, for cubic keys written without tangents.
void AutoTangents(const std::vector<float>& times, const std::vector<float>& vals, int w, std::vector<float>& slopes) {
    const std::size_t n = times.size();
    slopes.assign(vals.size(), 0.f);
    if (n < 2) return;
    for (std::size_t k = 0; k < n; ++k) {
        // Inner keys use both neighbours, the end keys their only one. Times 0, 1, 3 with values
        // 0, 2, 3 give slopes 2, 3 / 3 = 1 and 1 / 2 = 0.5. Where the times are equal the slope is
        // 0.
        const std::size_t a = k == 0 ? 0 : k - 1, b = k + 1 < n ? k + 1 : n - 1;
        const float dt = times[b] - times[a];
        for (int c = 0; c < w; ++c)
            slopes[k * w + c] = dt > 0 ? (vals[b * w + c] - vals[a * w + c]) / dt : 0.f;
    }
}

// Fills `c` step by step, so after false it is incomplete. After true it holds at least one key,
// which FromJson needs to read the last time.
bool ReadCurve(const nlohmann::json& j, std::size_t index, AnimationCurve& c, std::string& error) {
    const std::string where = "curve " + std::to_string(index);
    if (!j.is_object()) return Fail(error, where + " is not an object");
    if (j.contains("path")) {
        if (!j["path"].is_string()) return Fail(error, where + ": \"path\" is not a string");
        c.path = j["path"].get<std::string>();
    }
    if (!j.contains("property") || !j["property"].is_string()) return Fail(error, where + ": no \"property\"");
    const std::string prop = j["property"].get<std::string>();
    if (!ParseProperty(prop, c)) return Fail(error, where + ": unknown property \"" + prop + "\"");
    const std::string interp = j.value("interpolation", std::string("linear"));
    if (interp == "step") c.interpolation = CurveInterpolation::Step;
    else if (interp == "linear") c.interpolation = CurveInterpolation::Linear;
    else if (interp == "cubic") c.interpolation = CurveInterpolation::Cubic;
    else return Fail(error, where + ": unknown interpolation \"" + interp + "\"");
    // There is nothing between on and off, so whatever the file asks for is overridden.
    if (c.property == AnimatedProperty::Active) c.interpolation = CurveInterpolation::Step;
    const auto keys = j.find("keys");
    if (keys == j.end() || !keys->is_array() || keys->empty()) return Fail(error, where + ": no \"keys\"");
    if (keys->size() > kMaxKeys) return Fail(error, where + ": too many keys");
    // Parallel arrays with `width` floats per key. Keys without tangents add zeros to keep the
    // three in step.
    std::vector<float> vals, ins, outs;
    bool tangents = false, missing = false;
    for (std::size_t k = 0; k < keys->size(); ++k) {
        const auto& key = (*keys)[k];
        const std::string kw = where + ", key " + std::to_string(k);
        if (!key.is_array() || (key.size() != 2 && key.size() != 4) || !key[0].is_number())
            return Fail(error, kw + ": expected [time, value] or [time, value, in, out]");
        const float t = key[0].get<float>();
        if (!std::isfinite(t) || t < 0) return Fail(error, kw + ": bad time");
        // Sample searches the times by halving and needs them sorted. Equal times are allowed and
        // make a jump.
        if (!c.times.empty() && t < c.times.back()) return Fail(error, kw + ": times go backwards");
        c.times.push_back(t);
        if (!ReadValue(key[1], c.width, vals)) return Fail(error, kw + ": bad value");
        if (key.size() == 4) {
            tangents = true;
            if (!ReadValue(key[2], c.width, ins) || !ReadValue(key[3], c.width, outs))
                return Fail(error, kw + ": bad tangents");
        } else {
            missing = true;
            ins.insert(ins.end(), static_cast<std::size_t>(c.width), 0.f);
            outs.insert(outs.end(), static_cast<std::size_t>(c.width), 0.f);
        }
    }
    // Tangents on step or linear keys are checked like others but not kept.
    if (c.interpolation != CurveInterpolation::Cubic) {
        c.values = std::move(vals);
        return true;
    }
    // The zeros filled in above would otherwise pass for real, flat tangents.
    if (tangents && missing) return Fail(error, where + ": either every key has tangents or none");
    if (!tangents) {
        AutoTangents(c.times, vals, c.width, ins);
        // The same slope on both sides lets the curve run through each key without a kink.
        outs = ins;
    }
    const std::size_t w = static_cast<std::size_t>(c.width);
    c.values.clear();
    // Each key is stored as in-tangent, value, out-tangent. With width 3 a key takes 9 floats, so
    // key 2 starts at 18 and its value at 21.
    for (std::size_t k = 0; k < c.times.size(); ++k) {
        c.values.insert(c.values.end(), ins.begin() + k * w, ins.begin() + (k + 1) * w);
        c.values.insert(c.values.end(), vals.begin() + k * w, vals.begin() + (k + 1) * w);
        c.values.insert(c.values.end(), outs.begin() + k * w, outs.begin() + (k + 1) * w);
    }
    return true;
}

// Cubic blending works on each component alone and does not keep a quaternion at length 1. One too
// short to divide by becomes the identity rotation.
void Normalise4(float* q) {
    const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (len < 1e-9f) {
        q[0] = q[1] = q[2] = 0;
        q[3] = 1;
        return;
    }
    for (int i = 0; i < 4; ++i) q[i] /= len;
}

}  // namespace

// The switch has no default, so compilers can warn when a new property is left out; the last
// return serves values outside the enum.
int AnimationCurve::WidthOf(AnimatedProperty property) {
    switch (property) {
        case AnimatedProperty::LocalRotation: return 4;
        case AnimatedProperty::LocalPosition:
        case AnimatedProperty::LocalEulerAngles:
        case AnimatedProperty::LocalScale: return 3;
        case AnimatedProperty::AnchoredPosition:
        case AnimatedProperty::SizeDelta: return 2;
        case AnimatedProperty::Alpha:
        case AnimatedProperty::Active: return 1;
    }
    return 1;
}

// `out` must have room for `width` floats. Before the first key and after the last the curve holds
// its end value.
void AnimationCurve::Sample(float time, float* out) const {
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t n = times.size();
    const bool cubic = interpolation == CurveInterpolation::Cubic;
    // `at` skips the in-tangent that precedes the value in a cubic key.
    const std::size_t stride = cubic ? 3 * w : w, at = cubic ? w : 0;
    // A curve built by hand may have too few values; it yields zeros, or the identity for a whole
    // rotation, and nothing is read past the array.
    if (n == 0 || values.size() < n * stride) {
        std::fill(out, out + w, 0.f);
        if (property == AnimatedProperty::LocalRotation && w == 4) out[3] = 1;
        return;
    }
    auto value = [&](std::size_t k) { return values.data() + k * stride + at; };
    // The negated test also sends NaN to the first key, before it can reach the search.
    if (n == 1 || !(time > times.front())) {
        std::copy(value(0), value(0) + w, out);
        return;
    }
    if (time >= times.back()) {
        std::copy(value(n - 1), value(n - 1) + w, out);
        return;
    }
    // upper_bound finds the first key later than `time`, and the one before it starts the segment.
    // For times 0, 1, 1, 3 and time 1 it returns 3, so k is 2 and the later of the equal keys
    // counts. The two early returns above guarantee that key k + 1 exists.
    const std::size_t k = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
    const float t0 = times[k], t1 = times[k + 1], dt = t1 - t0;
    const float u = dt > 0 ? (time - t0) / dt : 0.f;
    const float* a = value(k);
    const float* b = value(k + 1);
    const bool rotation = property == AnimatedProperty::LocalRotation && w == 4;
    switch (interpolation) {
        case CurveInterpolation::Step: std::copy(a, a + w, out); return;
        case CurveInterpolation::Linear:
            // Only whole rotations turn along the arc; a curve for a single component is blended
            // as a plain number.
            if (rotation) {
                const Quaternion q = Quaternion::Slerp(Quaternion(a[0], a[1], a[2], a[3]), Quaternion(b[0], b[1], b[2], b[3]), u);
                out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
                return;
            }
            for (std::size_t c = 0; c < w; ++c) out[c] = a[c] + (b[c] - a[c]) * u;
            return;
        case CurveInterpolation::Cubic: {
            // `a` and `b` point at the values, so the out-tangent lies one width after and the
            // in-tangent one width before.
            const float* outTangent = a + w;     // out-tangent of key k
            const float* inTangent = b - w;      // in-tangent of key k + 1
            const float u2 = u * u, u3 = u2 * u;
            // Hermite weights; halfway, at u = 0.5, they are 0.5, 0.125, 0.5 and -0.125. The
            // tangents are slopes per second, so they are multiplied by dt to fit u, which runs
            // from 0 to 1.
            const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
            for (std::size_t c = 0; c < w; ++c)
                out[c] = h00 * a[c] + h10 * dt * outTangent[c] + h01 * b[c] + h11 * dt * inTangent[c];
            if (rotation) Normalise4(out);
            return;
        }
    }
}

// Default takes the clip's own mode; if that is Default too, time is clamped as for Once and
// ClampForever.
float AnimationClip::WrapTime(float time, WrapMode mode) const {
    if (mode == WrapMode::Default) mode = wrapMode;
    // Keeps a zero length out of fmod, which would return NaN.
    if (!(length > 0) || !std::isfinite(time)) return 0;
    switch (mode) {
        case WrapMode::Loop: {
            float t = std::fmod(time, length);
            // fmod keeps the sign of the time, as when playing backwards: with length 2, -0.5
            // becomes 1.5.
            if (t < 0) t += length;
            return t;
        }
        case WrapMode::PingPong: {
            // One period runs there and back: with length 2 it lasts 4 s, and time 3 maps to 4 - 3
            // = 1.
            float t = std::fmod(time, 2 * length);
            if (t < 0) t += 2 * length;
            return t > length ? 2 * length - t : t;
        }
        default: return std::clamp(time, 0.f, length);
    }
}

// Returns null with `error` set on the first problem. `name` is used only when the JSON has no
// name of its own.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, const std::string& name, std::string& error) {
    if (!j.is_object()) {
        error = "not a JSON object";
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    clip->SetName(j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : name);
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) {
            error = "\"loop\" is not true or false";
            return nullptr;
        }
        clip->wrapMode = j["loop"].get<bool>() ? WrapMode::Loop : WrapMode::Once;
    }
    // Read after "loop", so it wins when both are present.
    if (j.contains("wrapMode")) {
        // A value that is not a string ends in the same error as an unknown mode.
        const std::string m = j["wrapMode"].is_string() ? j["wrapMode"].get<std::string>() : "";
        if (m == "once") clip->wrapMode = WrapMode::Once;
        else if (m == "loop") clip->wrapMode = WrapMode::Loop;
        else if (m == "pingPong") clip->wrapMode = WrapMode::PingPong;
        else if (m == "clampForever") clip->wrapMode = WrapMode::ClampForever;
        else {
            error = "unknown \"wrapMode\" (once, loop, pingPong, clampForever)";
            return nullptr;
        }
    }
    const auto curves = j.find("curves");
    if (curves == j.end() || !curves->is_array()) {
        error = "no \"curves\" list";
        return nullptr;
    }
    float last = 0;
    for (std::size_t i = 0; i < curves->size(); ++i) {
        AnimationCurve c;
        if (!ReadCurve((*curves)[i], i, c, error)) return nullptr;
        last = std::max(last, c.times.back());
        clip->curves.push_back(std::move(c));
    }
    // An explicit length may differ from the last key: a shorter one cuts off later keys, a longer
    // one holds the last values until the end. Without it the latest key of all curves counts, so
    // curves ending at 1.5 and 2 give 2, and an empty list gives 0.
    if (j.contains("length")) {
        if (!j["length"].is_number() || !std::isfinite(j["length"].get<float>()) || j["length"].get<float>() < 0) {
            error = "\"length\" is not a number of seconds";
            return nullptr;
        }
        clip->length = j["length"].get<float>();
    } else {
        clip->length = last;
    }
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::LoadFile(const std::string& path, std::string& error) {
    std::string why;
    auto text = ReadFile(path, kMaxClipBytes, &why);
    if (!text) {
        error = path + ": " + why;
        return nullptr;
    }
    auto j = ParseJson(*text, &why, JsonLimits{kMaxClipBytes, 64});
    if (!j) {
        error = path + ": " + why;
        return nullptr;
    }
    std::string stem = std::filesystem::path(path).filename().string();
    // Cut at the first dot, so "walk.anim.json" becomes "walk" and not "walk.anim".
    if (auto p = stem.find('.'); p != std::string::npos) stem.resize(p);
    auto clip = FromJson(*j, stem, error);
    if (!clip) error = path + ": " + error;
    return clip;
}

// Repeated calls do nothing. The flag has no lock, so the first call must not overlap another.
void AnimationClip::RegisterLoader() {
    static bool done = false;
    if (done) return;
    done = true;
    Resources::RegisterLoader(typeid(AnimationClip), {".json", ".anim.json"}, [](const std::string& path) -> std::shared_ptr<Asset> {
        std::string error;
        auto clip = LoadFile(path, error);
        if (!clip) Log::Error("Animation clip not loaded: " + error);
        return clip;
    });
    // Here the given name is passed on whole, without the cut at the first dot that LoadFile
    // makes.
    Resources::RegisterBytesLoader(typeid(AnimationClip), {".json"},
                                   [](const std::string& bytes, const std::string& name) -> std::shared_ptr<Asset> {
                                       std::string error;
                                       auto j = ParseJson(bytes, &error, JsonLimits{kMaxClipBytes, 64});
                                       // Parse errors and errors in the clip's contents land in
                                       // the same string, so one log line serves both.
                                       auto clip = j ? FromJson(*j, name, error) : nullptr;
                                       if (!clip) Log::Error("Animation clip not loaded: " + name + ": " + error);
                                       return clip;
                                   });
}

}  // namespace platform
