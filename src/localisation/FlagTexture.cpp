/*
 * Turns a language code into a file path, loads the picture through a web request and wraps it in
 * a sprite. The caller keeps the shared result and reads it once the routine has ended: either
 * error is filled or sprite is set.
 */
#include "localisation/FlagTexture.h"

#include "content/ContentPaths.h"
#include "platform/graphics/Texture.h"
#include "platform/net/WebRequest.h"

namespace localisation {

// Both parameters are taken by value so that they live in the coroutine across the wait, even if
// the caller's own copies are gone.
platform::Routine LoadFlag(std::string code, std::shared_ptr<FlagResult> out) {
    const auto path = TesselKit::ContentPaths::BuiltinFlag(code);
    if (!path) {
        out->error = "not a language code: \"" + code + "\"";
        co_return;
    }
    out->path = path->string();
    // A file URL needs an absolute path.
    auto request = platform::WebRequest::GetTexture("file://" + std::filesystem::absolute(*path).string());
    co_await request->Send();
    if (!request->succeeded() || !request->texture()) {
        out->error = request->error().empty() ? "no picture in " + out->path : request->error();
        co_return;
    }
    auto tex = request->texture();
    out->sprite = platform::Sprite::Create(tex, platform::Rect(0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())),
                                           platform::Vector2(0.5f, 0.5f), 72.f);
}

}  // namespace localisation
