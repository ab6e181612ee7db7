// Blur behind surfaces whose material has "_BlurAmount": the pixels drawn so far in the view are
// copied at half size and blurred with a separable Gaussian, wider as the amount grows.
#include <algorithm>
#include <cmath>

#include "platform/render/FrameParts.h"

namespace platform::render {
namespace {

// Larger amounts are cut to this, which also bounds how far apart the taps can get.
constexpr float kMaxAmount = 4;
// Tap spacing in half-size pixels per unit of amount, at a view 720 pixels high.
constexpr float kSpreadPerAmount = 1.8f;
constexpr float kReferenceHeight = 720;
constexpr int kIterations = 3;

}  // namespace

// Copies the view's current pixels, filters them, then restores the GL state it changed and
// rebinds the view so the caller can go on drawing. The returned texture belongs to the renderer,
// and a later call can overwrite it. If a working target cannot be resized, the white texture is
// returned instead.
GLuint FrameRenderer::BlurBehind(const View& v, float amount) {
    // A NaN or infinite amount becomes 0 and takes the plain copy path; clamp alone would let NaN
    // through.
    amount = std::clamp(std::isfinite(amount) ? amount : 0.f, 0.f, kMaxAmount);
    const GLboolean blend = glIsEnabled(GL_BLEND), depth = glIsEnabled(GL_DEPTH_TEST), stencil = glIsEnabled(GL_STENCIL_TEST),
                    cull = glIsEnabled(GL_CULL_FACE);
    GLboolean colorMask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    const int vx = static_cast<int>(v.viewport.x), vy = static_cast<int>(v.viewport.y);
    const int vw = std::max(1, static_cast<int>(v.viewport.width)), vh = std::max(1, static_cast<int>(v.viewport.height));
    // The scissor test also cuts blits, and its box is in the view target's pixels, not those of
    // the blur targets. BindTarget turns it on again at the end.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLuint result = 0;
    if (amount <= 1e-3f) {
        // Nothing to blur: the surface shows exactly what lies behind it.
        if (blurCopy_.Resize(vw, vh)) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, v.target->fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blurCopy_.fbo);
            glBlitFramebuffer(vx, vy, vx + vw, vy + vh, 0, 0, vw, vh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            result = blurCopy_.color;
        }
    } else {
        // Halving a side of one pixel gives 0, so each side is kept at 1 or more.
        const int hw = std::max(1, vw / 2), hh = std::max(1, vh / 2);
        if (blurA_.Resize(hw, hh) && blurB_.Resize(hw, hh)) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, v.target->fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blurA_.fbo);
            glBlitFramebuffer(vx, vy, vx + vw, vy + vh, 0, 0, hw, hh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glDisable(GL_BLEND);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_STENCIL_TEST);
            glDisable(GL_CULL_FACE);
            glUseProgram(programs_.blur.id);
            glUniform1i(programs_.blur.tex, 0);
            glActiveTexture(GL_TEXTURE0);
            glBindVertexArray(fullTriangleVao_);
            glViewport(0, 0, hw, hh);
            // Follows the view's height so the blur covers the same share of the picture at any
            // resolution: amount 2 at 1440 pixels gives 2 * 1.8 * 1440 / 720 = 7.2 half-size
            // pixels.
            const float spread = amount * kSpreadPerAmount * static_cast<float>(vh) / kReferenceHeight;
            // Each round filters horizontally from A into B, then vertically from B into A,
            // because a texture must not be read while it is drawn into. The result therefore ends
            // in A after any number of rounds.
            for (int i = 0; i < kIterations; ++i) {
                glBindFramebuffer(GL_FRAMEBUFFER, blurB_.fbo);
                glBindTexture(GL_TEXTURE_2D, blurA_.color);
                // The step is in texture coordinates: 7.2 pixels on a 1280 pixel wide target is
                // 0.005625.
                glUniform2f(programs_.blur.step, spread / static_cast<float>(hw), 0);
                glDrawArrays(GL_TRIANGLES, 0, 3);
                glBindFramebuffer(GL_FRAMEBUFFER, blurA_.fbo);
                glBindTexture(GL_TEXTURE_2D, blurB_.color);
                glUniform2f(programs_.blur.step, 0, spread / static_cast<float>(hh));
                glDrawArrays(GL_TRIANGLES, 0, 3);
            }
            glBindVertexArray(0);
            result = blurA_.color;
            stats_.drawCalls += 2 * kIterations;
        }
    }
    ++stats_.blurs;
    if (blend) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
    if (depth) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    if (stencil) glEnable(GL_STENCIL_TEST);
    else glDisable(GL_STENCIL_TEST);
    if (cull) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    BindTarget(v);
    return result ? result : cache_.white();
}

}  // namespace platform::render
