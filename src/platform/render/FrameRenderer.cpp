/*
 * Runs the frame from clear to read-back and holds the state the drawing code shares: the current
 * view, the scissor box, the stencil depth and the quad batch. Init must succeed first; DrawFrame
 * then clears the offscreen frame, collects the scene, draws the cameras by depth and the overlay
 * canvases. FinishFrame adds the immediate-mode overlay on top, and ReadPixels calls it before
 * copying pixels out. DrawCamerasInto is a separate path that draws chosen cameras into a given
 * texture. ReadMaterial, NormalMatrix and PixelOrtho are stateless helpers.
 */
#include "platform/render/FrameRenderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/graphics/Camera.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Texture.h"
#include "platform/render/FrameParts.h"
#include "platform/ui/Gui.h"

namespace platform::render {
namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
bool Starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// Derives the draw settings from the shader's name, compared in lower case, and from the
// properties that are set. The result holds a plain pointer to the texture, so it must not outlive
// the material's hold on it.
MaterialInfo ReadMaterial(const Material* m) {
    MaterialInfo info;
    if (!m) return info;
    const std::string shader = Lower(m->shader());
    const bool uiLike = Starts(shader, "ui/") || Starts(shader, "sprites/") || Starts(shader, "gui/");
    info.lit = !(Has(shader, "unlit") || uiLike);
    info.color = m->color();
    info.texture = m->mainTexture().get();
    info.blur = m->HasProperty("_BlurAmount") || Has(shader, "blur");
    info.blurAmount = m->GetFloat("_BlurAmount");
    if (!std::isfinite(info.blurAmount)) info.blurAmount = 0;
    if (m->HasProperty("_Mode")) {
        // 0 opaque, 1 cut out, 2 fade, 3 transparent.
        const float mode = m->GetFloat("_Mode");
        // With _Mode set, neither the shader's name nor the colour's alpha decides transparency:
        // mode 0 with alpha 0.5 stays opaque unless the material blurs.
        info.transparent = mode >= 1.5f;
        if (mode >= 0.5f && mode < 1.5f) info.cutoff = m->HasProperty("_Cutoff") ? m->GetFloat("_Cutoff") : 0.5f;
    } else {
        // Without _Mode, the name or a see-through colour decides; the margin below 1 keeps
        // rounding in the alpha from making a material transparent.
        info.transparent = Has(shader, "transparent") || Has(shader, "fade") || uiLike || info.color.a < 0.999f;
        if (Has(shader, "cutout")) info.cutoff = m->HasProperty("_Cutoff") ? m->GetFloat("_Cutoff") : 0.5f;
    }
    // Blur copies what is already drawn, so such a surface has to come after the opaque ones.
    info.transparent = info.transparent || info.blur;
    if (m->HasProperty("_Cull")) info.cull = std::clamp(static_cast<int>(std::lround(m->GetFloat("_Cull"))), 0, 2);
    if (auto it = m->colors().find("_MainTex_ST"); it != m->colors().end())
        info.uvTransform = Vector4(it->second.r, it->second.g, it->second.b, it->second.a);
    if (auto it = m->colors().find("_EmissionColor"); it != m->colors().end()) info.emission = it->second;
    return info;
}

// Keeps normals perpendicular under uneven scale: a model scaled by (2, 1, 1) gives a matrix that
// scales normals by (0.5, 1, 1). Their length changes, so they need normalising afterwards.
void NormalMatrix(const Matrix4x4& model, float out[9]) {
    Matrix4x4 upper = model;
    // Drops the translation, which must not affect directions.
    upper.SetColumn(3, Vector4(0, 0, 0, 1));
    const Matrix4x4 n = upper.inverse().transpose();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = n(r, c);
}

// Sides below 1 are raised to 1, since an empty range would divide by zero. The deep z range keeps
// elements with a large z offset from being clipped.
Matrix4x4 PixelOrtho(float width, float height) {
    return Matrix4x4::Ortho(0, std::max(width, 1.f), 0, std::max(height, 1.f), -1e6f, 1e6f);
}

FrameRenderer::FrameRenderer(const GlyphRaster& glyphs) : glyphs_(glyphs), atlas_(glyphs) {}

FrameRenderer::~FrameRenderer() { Release(); }

bool FrameRenderer::Init(std::string& error) {
    if (!programs_.Build(error)) return false;
    cache_.Init();
    // One triangle that covers the whole target (blur passes).
    const float tri[9] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
    glGenVertexArrays(1, &fullTriangleVao_);
    glGenBuffers(1, &fullTriangleVbo_);
    glBindVertexArray(fullTriangleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, fullTriangleVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glGenBuffers(1, &bonesUbo_);
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &uboAlignment_);
    // Set before the error check so that Release frees the objects made above even when Init then
    // reports failure.
    initialised_ = true;
    const std::string glError = gl::TakeError();
    if (!glError.empty()) {
        error = "setting up the renderer: " + glError;
        return false;
    }
    return true;
}

// Deletes GL objects, so the context must still be current, also when the destructor calls it. A
// second call does nothing.
void FrameRenderer::Release() {
    if (!initialised_) return;
    initialised_ = false;
    programs_.Release();
    cache_.Release();
    frame_.Release();
    blurCopy_.Release();
    blurA_.Release();
    blurB_.Release();
    if (fullTriangleVao_) glDeleteVertexArrays(1, &fullTriangleVao_);
    if (fullTriangleVbo_) glDeleteBuffers(1, &fullTriangleVbo_);
    fullTriangleVao_ = fullTriangleVbo_ = 0;
    if (bonesUbo_) glDeleteBuffers(1, &bonesUbo_);
    bonesUbo_ = 0;
    baked_.clear();
}

// Keeps the address of the view, not a copy, so the view must live until currentView_ is changed
// or cleared.
void FrameRenderer::BindTarget(const View& v) {
    currentView_ = &v;
    glBindFramebuffer(GL_FRAMEBUFFER, v.target->fbo);
    glViewport(static_cast<GLint>(v.viewport.x), static_cast<GLint>(v.viewport.y), static_cast<GLsizei>(v.viewport.width),
               static_cast<GLsizei>(v.viewport.height));
    ApplyScissor();
}

// Limits drawing to the overlap of the viewport and scissor_, and must run again after either
// changes. Edges round outwards: 10.2 to 20.7 becomes 10 to 21.
void FrameRenderer::ApplyScissor() {
    if (!currentView_) return;
    Rect box = currentView_->viewport;
    if (scissor_.width >= 0) {
        box = Rect::MinMaxRect(std::max(box.xMin(), scissor_.xMin()), std::max(box.yMin(), scissor_.yMin()),
                               std::min(box.xMax(), scissor_.xMax()), std::min(box.yMax(), scissor_.yMax()));
    }
    glEnable(GL_SCISSOR_TEST);
    const int x0 = static_cast<int>(std::floor(box.xMin())), y0 = static_cast<int>(std::floor(box.yMin()));
    const int x1 = static_cast<int>(std::ceil(box.xMax())), y1 = static_cast<int>(std::ceil(box.yMax()));
    // Boxes that do not overlap give a negative size, which GL rejects; 0 draws nothing. A
    // viewport ending at 800 and a scissor starting at 900 give 800 - 900, so 0.
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void FrameRenderer::DrawFrame(int width, int height) {
    // The frame count is the one statistic that survives the reset.
    const std::int64_t frames = stats_.frames + 1;
    stats_ = RenderStats{};
    stats_.frames = frames;
    batch_.ResetStats();
    if (!frame_.Resize(width, height)) return;
    if (++framesSinceCollect_ >= 60) {
        cache_.Collect();
        framesSinceCollect_ = 0;
    }
    guiDrawn_ = false;
    scissor_ = Rect(0, 0, -1, -1);
    stencilDepth_ = 0;

    View whole;
    whole.target = &frame_;
    whole.viewport = Rect(0, 0, static_cast<float>(frame_.width), static_cast<float>(frame_.height));
    BindTarget(whole);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Clears obey the write masks, so masks left over from earlier draws would leave old pixels,
    // depth or stencil behind.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 1);
    glClearDepthf(1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    CollectScene();
    std::vector<Camera*> cameras;
    for (Camera* c : Camera::allCameras())
        if (c->isActiveAndEnabled() && !c->IsDestroying()) cameras.push_back(c);
    // Stable, so cameras of equal depth keep their order in the list and do not swap between
    // frames.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (Camera* c : cameras) DrawCamera(*c);
    DrawOverlayCanvases();
    // Quads still waiting in the batch must be drawn before its draw calls are counted.
    batch_.Flush();
    stats_.drawCalls += static_cast<int>(batch_.drawCalls());
    // The view is a local of this function, so the pointer must not outlast it.
    currentView_ = nullptr;
    frameDrawn_ = true;
}

void FrameRenderer::FinishFrame() {
    if (!frameDrawn_ || guiDrawn_) return;
    // Set even when there are no commands, so later calls in the same frame return at once.
    guiDrawn_ = true;
    const auto& commands = Gui::Current().commands();
    if (commands.empty()) return;
    // DrawFrame has already added the batch's earlier draw calls; without the reset they would
    // count twice.
    batch_.ResetStats();
    DrawGui(commands);
    batch_.Flush();
    stats_.drawCalls += static_cast<int>(batch_.drawCalls());
    currentView_ = nullptr;
}

bool FrameRenderer::DrawCamerasInto(const std::vector<Camera*>& cameras, const std::shared_ptr<RenderTexture>& target,
                                    std::vector<std::uint8_t>& rgba) {
    RenderTarget* rt = cache_.Target(*target);
    if (!rt || !rt->fbo) return false;
    // Quads queued for another target must go out before the binding changes.
    batch_.Flush();
    View whole;
    whole.target = rt;
    whole.viewport = Rect(0, 0, static_cast<float>(rt->width), static_cast<float>(rt->height));
    scissor_ = Rect(0, 0, -1, -1);
    BindTarget(whole);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 1);
    glClearDepthf(1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    CollectScene();
    std::vector<Camera*> sorted;
    for (Camera* c : cameras)
        if (c && c->isActiveAndEnabled() && !c->IsDestroying()) sorted.push_back(c);
    std::stable_sort(sorted.begin(), sorted.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (Camera* c : sorted) {
        // The camera's own target is held here while the given one stands in, then put back, so
        // the swap does not show after the call.
        std::shared_ptr<RenderTexture> own = c->targetTexture;
        c->targetTexture = target;
        DrawCamera(*c);
        c->targetTexture = own;
    }
    batch_.Flush();
    currentView_ = nullptr;
    rgba.resize(static_cast<std::size_t>(rt->width) * rt->height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, rt->fbo);
    // Rows without padding make the read fill exactly width * height * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, rt->width, rt->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

// Rounds the area outwards and clamps it to the frame, so the texture can be smaller than asked
// for. An area with nothing inside the frame returns false and leaves `out` as it was.
bool FrameRenderer::ReadPixels(const Rect& area, Texture2D& out) {
    FinishFrame();
    if (!frame_.fbo) return false;
    const int x0 = std::clamp(static_cast<int>(std::floor(area.xMin())), 0, frame_.width);
    const int y0 = std::clamp(static_cast<int>(std::floor(area.yMin())), 0, frame_.height);
    const int x1 = std::clamp(static_cast<int>(std::ceil(area.xMax())), 0, frame_.width);
    const int y1 = std::clamp(static_cast<int>(std::ceil(area.yMax())), 0, frame_.height);
    if (x1 <= x0 || y1 <= y0) return false;
    out.Resize(x1 - x0, y1 - y0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, out.rawData().data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    auto& px = out.rawData();
    // Blending can leave any alpha in the frame; byte 3 of each pixel is set to opaque.
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    out.Apply();
    return true;
}

}  // namespace platform::render
