// The interface side of a frame: canvases, masks, labels and the immediate-mode overlay.
#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"
#include "platform/render/FrameParts.h"
#include "platform/render/UiGeometry.h"
#include "platform/text/GlyphRaster.h"
#include "platform/core/Utf8.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace platform::render {
namespace {

// Alpha at or below this does not count as part of a mask's shape. The quad shader discards such
// pixels, so they leave the stencil unchanged.
constexpr float kShapeClip = 0.001f;

// Colour is blended by source alpha, while the alpha channel adds up coverage: 0.5 over 0.5 gives
// 0.5 + 0.5 * 0.5 = 0.75. World canvases are hidden by nearer geometry but write no depth, so
// elements in the same plane cover each other in drawing order.
void UiState(bool worldSpace) {
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (worldSpace) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
}

// Looks at the ancestors, not at the canvas's own object. A canvas that sorts on its own starts
// its own walk, so DrawUiNode would not pass the disabled canvas above it.
bool UnderDisabledCanvas(const Canvas& c) {
    for (const SceneObject* o = c.gameObject().parent(); o; o = o->parent())
        for (Canvas* other : o->GetComponents<Canvas>())
            if (!other->enabled()) return true;
    return false;
}

// Vertices are moved to world space here, so shapes with different transforms can share one batch
// and one matrix.
void AddShape(QuadBatch& batch, const UiShape& shape, const Matrix4x4& toWorld, const Color& c) {
    std::vector<QuadVertex> v;
    v.reserve(shape.vertices.size());
    for (const UiVertex& s : shape.vertices) {
        const Vector3 p = toWorld.MultiplyPoint3x4(Vector3(s.position.x, s.position.y, 0));
        v.push_back(QuadVertex{p.x, p.y, p.z, s.uv.x, s.uv.y, c.r, c.g, c.b, c.a});
    }
    batch.Add(v.data(), v.size(), shape.indices.data(), shape.indices.size());
}

}  // namespace

// Draws one canvas with its own matrix and an empty stencil. The batch is flushed first because
// quads still waiting in it belong to the state set before this call.
void FrameRenderer::DrawCanvas(const View& v, Canvas& canvas, const Matrix4x4& mvp, bool worldSpace) {
    batch_.Flush();
    CanvasDraw cd;
    cd.view = &v;
    cd.canvas = &canvas;
    cd.mvp = mvp;
    cd.worldSpace = worldSpace;
    if (worldSpace) {
        // Corners 0 and 2 are opposite each other, so their mean is the centre. The scale measured
        // there serves the whole canvas, even one seen at an angle.
        const auto corners = canvas.rectTransform()->GetWorldCorners();
        cd.pixelsPerUnit = PixelsPerUnitAt(v, (corners[0] + corners[2]) * 0.5f);
    } else {
        // A 1440-pixel-high viewport for a 720-pixel screen gives 2 target pixels per canvas unit.
        cd.pixelsPerUnit = v.viewport.height / static_cast<float>(std::max(1, Screen::height()));
    }
    // Snapping is for canvases where one unit is one target pixel; elsewhere glyphs keep their
    // fractional positions.
    cd.pixelSnap = !worldSpace && std::fabs(cd.pixelsPerUnit - 1) < 1e-4f;
    BindTarget(v);
    UiState(worldSpace);
    glEnable(GL_STENCIL_TEST);
    // The clear obeys the stencil write mask, so the mask is opened first. Clearing for each
    // canvas keeps one canvas's masks from affecting the next.
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    stencilDepth_ = 0;
    // With depth 0 and a cleared buffer every pixel passes, until a mask raises the level.
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    const Rect savedScissor = scissor_;
    batch_.Begin(programs_.quad, mvp);
    batch_.SetClip(0);
    DrawUiNode(cd, canvas.gameObject());
    batch_.Flush();
    scissor_ = savedScissor;
    ApplyScissor();
    glDisable(GL_STENCIL_TEST);
    ++stats_.canvases;
}

// Draws an object and then its children, so children cover their parent and later siblings cover
// earlier ones. A mask and a clip rect are set up before the children and undone after them in
// reverse order, which leaves stencil depth and scissor as they were on entry.
void FrameRenderer::DrawUiNode(CanvasDraw& cd, const SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    for (Canvas* c : o.GetComponents<Canvas>()) {
        // One disabled canvas hides the object and everything below it.
        if (!c->enabled()) return;
        // A nested canvas that sorts on its own is drawn on its own turn.
        if (&o != &cd.canvas->gameObject() && c->isActiveAndEnabled() && c->overrideSorting) return;
    }
    std::vector<const Graphic*> graphics;
    for (const Graphic* g : o.GetComponents<Graphic>())
        if (g->isActiveAndEnabled() && g->rectTransform()) graphics.push_back(g);
    const Mask* mask = nullptr;
    for (const Mask* m : o.GetComponents<Mask>())
        if (m->isActiveAndEnabled()) mask = m;
    const RectMask2D* rectMask = nullptr;
    for (const RectMask2D* m : o.GetComponents<RectMask2D>())
        if (m->isActiveAndEnabled()) rectMask = m;
    // The first active graphic gives the mask its shape; a mask without one has no effect.
    const Graphic* maskGraphic = mask && !graphics.empty() ? graphics.front() : nullptr;

    if (maskGraphic) {
        // The visible picture of the mask is drawn before the level is raised, so the masks
        // further up are what limits it.
        if (mask->showMaskGraphic) DrawGraphic(cd, *maskGraphic, false);
        // Stencil state applies when the batch is drawn, not when quads are added, so the batch is
        // emptied before each change.
        batch_.Flush();
        // The shape raises the stencil where it equals the current depth, so nested masks
        // intersect: a pixel in both shapes goes 0, 1, 2, while one outside the outer shape stays
        // 0. Overlapping triangles count once, because after the first the value no longer equals
        // the reference.
        glStencilFunc(GL_EQUAL, stencilDepth_, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        DrawGraphic(cd, *maskGraphic, true);
        batch_.Flush();
        ++stencilDepth_;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilFunc(GL_EQUAL, stencilDepth_, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
    // Other graphics on the same object are drawn inside the mask.
    for (const Graphic* g : graphics)
        if (g != maskGraphic) DrawGraphic(cd, *g, false);

    const Rect savedScissor = scissor_;
    if (rectMask) {
        // The object's own graphics are still waiting in the batch and must go out before the
        // scissor narrows; the clip rect is for the children.
        batch_.Flush();
        const auto* rt = static_cast<const RectTransform*>(&o.transform());
        const Rect r = rt->rect();
        const Vector4 pad = rectMask->padding;
        // Padding runs left, bottom, right, top, and positive values shrink the box.
        const Rect inner = Rect::MinMaxRect(r.xMin() + pad.x, r.yMin() + pad.y, r.xMax() - pad.z, r.yMax() - pad.w);
        // The box the clip rect covers on the target, through the canvas's matrix.
        const Matrix4x4 toClip = cd.mvp * rt->localToWorldMatrix();
        // The corners may be rotated or in perspective, so the scissor becomes the upright box
        // around them. Starting from the infinities, the first corner sets both ends.
        Vector2 lo(Mathf::Infinity, Mathf::Infinity), hi(-Mathf::Infinity, -Mathf::Infinity);
        const Vector2 corners[4] = {{inner.xMin(), inner.yMin()}, {inner.xMin(), inner.yMax()}, {inner.xMax(), inner.yMax()},
                                    {inner.xMax(), inner.yMin()}};
        const Rect vp = cd.view->viewport;
        for (const Vector2& k : corners) {
            const Vector4 c = toClip * Vector4(k.x, k.y, 0, 1);
            // Keeps the perspective divide away from zero.
            const float w = std::fabs(c.w) > 1e-6f ? c.w : 1e-6f;
            // Maps -1 to 1 onto the viewport: 0.5 in one that starts at 0 and is 800 wide gives
            // (0.25 + 0.5) * 800 = 600.
            const Vector2 p(vp.x + (c.x / w * 0.5f + 0.5f) * vp.width, vp.y + (c.y / w * 0.5f + 0.5f) * vp.height);
            lo = Vector2::Min(lo, p);
            hi = Vector2::Max(hi, p);
        }
        Rect box = Rect::MinMaxRect(lo.x, lo.y, std::max(lo.x, hi.x), std::max(lo.y, hi.y));
        // A negative width means no clip is set. Otherwise the boxes are intersected, and boxes
        // that miss each other must end at size 0, not below it: 150 to 200 inside 0 to 100 gives
        // 150 to 150, which hides everything instead of lifting the clip.
        if (scissor_.width >= 0)
            box = Rect::MinMaxRect(std::max(box.xMin(), scissor_.xMin()), std::max(box.yMin(), scissor_.yMin()),
                                   std::max(std::max(box.xMin(), scissor_.xMin()), std::min(box.xMax(), scissor_.xMax())),
                                   std::max(std::max(box.yMin(), scissor_.yMin()), std::min(box.yMax(), scissor_.yMax())));
        scissor_ = box;
        ApplyScissor();
    }
    for (const auto& child : o.children()) DrawUiNode(cd, *child);
    if (rectMask) {
        // The children's quads have to be drawn while their clip is still in force.
        batch_.Flush();
        scissor_ = savedScissor;
        ApplyScissor();
    }
    // Draws the same shape again to lower the stencil by one, so the next sibling meets the level
    // from before the mask. The scissor is restored by now, so the shape covers the same pixels as
    // when it was raised.
    if (maskGraphic) {
        batch_.Flush();
        glStencilFunc(GL_EQUAL, stencilDepth_, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        DrawGraphic(cd, *maskGraphic, true);
        batch_.Flush();
        --stencilDepth_;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilFunc(GL_EQUAL, stencilDepth_, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
}

// With `shapeOnly` the graphic is drawn for the stencil and its tint and material are ignored, so
// a mask image tinted fully transparent still masks. Text gives no mask shape.
void FrameRenderer::DrawGraphic(CanvasDraw& cd, const Graphic& g, bool shapeOnly) {
    if (const auto* text = dynamic_cast<const Text*>(&g)) {
        if (!shapeOnly) DrawText(cd, *text);
        return;
    }
    const RectTransform& rt = *g.rectTransform();
    UiShape shape;
    const Texture* texture = nullptr;
    if (const auto* image = dynamic_cast<const Image*>(&g)) {
        BuildImage(*image, rt.rect(), shape);
        if (const auto& s = image->activeSprite()) texture = s->texture().get();
    } else if (const auto* raw = dynamic_cast<const RawImage*>(&g)) {
        shape.AddQuad(rt.rect(), raw->uvRect);
        texture = raw->texture.get();
    } else {
        return;  // nothing of its own to draw
    }
    if (shape.indices.empty()) return;
    const MaterialInfo info = ReadMaterial(g.material.get());
    Color color = shapeOnly ? Color::white : g.drawnColor();
    if (!shapeOnly && g.material) color = color * info.color;
    // An invisible graphic is left out here, which also spares the cost of a blur.
    if (!shapeOnly && color.a <= 0) return;
    const GLuint tex = cache_.TextureId(texture);
    if (!shapeOnly && g.material && info.blur) {
        // What has been drawn so far must reach the target before the picture behind this graphic
        // is taken from it.
        batch_.Flush();
        const GLuint behind = BlurBehind(*cd.view, info.blurAmount);
        AddShape(batch_, shape, rt.localToWorldMatrix(), color);
        glUseProgram(programs_.frost.id);
        glUniformMatrix4fv(programs_.frost.mvp, 1, GL_FALSE, cd.mvp.data());
        glUniform1i(programs_.frost.tex, 0);
        glUniform1i(programs_.frost.behind, 1);
        glUniform1i(programs_.frost.alphaOnly, 0);
        // The shader works from target pixels, so it needs the viewport's origin and size to find
        // its place in the blurred picture.
        glUniform2f(programs_.frost.targetOrigin, cd.view->viewport.x, cd.view->viewport.y);
        glUniform2f(programs_.frost.targetSize, cd.view->viewport.width, cd.view->viewport.height);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, behind);
        // Unit 0 is made active again last, so later texture binds do not land on the blur's unit.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        batch_.FlushWithBoundProgram();
        return;
    }
    batch_.SetClip(shapeOnly ? kShapeClip : 0.f);
    batch_.SetTexture(tex);
    AddShape(batch_, shape, rt.localToWorldMatrix(), color);
    // A mask shape is drawn at once, while the clip value and stencil state chosen for it are
    // still set.
    if (shapeOnly) batch_.Flush();
    batch_.SetClip(0);
}

void FrameRenderer::DrawText(CanvasDraw& cd, const Text& text) {
    Color color = text.drawnColor();
    if (text.material) color = color * text.material->color();
    if (color.a <= 0) return;
    const auto lines = text.DisplayedLines();
    if (lines.empty()) return;
    const RectTransform& rt = *text.rectTransform();
    const int size = text.EffectiveFontSize();
    if (size <= 0) return;
    // Target pixels per layout unit: 2 pixels per canvas unit and a vertical scale of 1.5 give 3,
    // so a 20-unit font is rasterised at 60 pixels.
    const float pixelScale = cd.pixelsPerUnit * std::fabs(rt.lossyScale().y);
    const FontStyle style = text.fontStyle;
    const float fsize = static_cast<float>(size);
    // Uses the installed measuring function when there is one; otherwise each character takes half
    // the font size.
    const CharWidth width = [&](char32_t c) {
        if (Text::widthOf) return Text::widthOf(EncodeUtf8(c), fsize, style);
        return fsize * 0.5f;
    };
    batch_.SetClip(0);
    EmitText(lines, rt.rect(), fsize, text.LineHeight(size), HorizontalFraction(text.alignment),
             VerticalFraction(text.alignment), color, rt.localToWorldMatrix(), pixelScale, width, cd.pixelSnap);
}

// Lays text out in the rect's units but rasterises glyphs at their size on the target, then
// converts glyph pixels back with `unit`. Canvas labels and the immediate-mode overlay both end up
// here.
void FrameRenderer::EmitText(const std::vector<std::string>& lines, const Rect& rect, float fontSize, float lineHeight,
                             float horizontal, float vertical, const Color& color, const Matrix4x4& toWorld,
                             float pixelScale, const CharWidth& width, bool pixelSnap) {
    // Written as a negated comparison so that a NaN size is refused too. A scale that is not
    // finite could not be rounded to a pixel size.
    if (!(fontSize > 0) || !std::isfinite(pixelScale) || pixelScale <= 0) return;
    // Size 14 at scale 1.5 is rasterised at 21 pixels, so `unit` is 14 / 21, about 0.67. Beyond
    // the atlas limits the glyph is made at the limit and `unit` stretches it to the right size.
    const int rasterPx = std::clamp(static_cast<int>(std::lround(fontSize * pixelScale)), GlyphAtlas::kMinPixelSize,
                                    GlyphAtlas::kMaxPixelSize);
    const float unit = fontSize / static_cast<float>(rasterPx);  // layout units per glyph pixel
    TextBlockStyle style;
    style.fontSize = fontSize;
    style.lineHeight = lineHeight;
    style.horizontal = horizontal;
    style.vertical = vertical;
    style.metrics = glyphs_.Metrics(fontSize);
    const auto placed = LayoutLines(lines, rect, style, width);
    std::vector<AtlasGlyph> atlasGlyphs;
    atlasGlyphs.reserve(placed.size());
    // All glyphs are requested before the atlas texture is set and the first quad is added, so
    // those added on the way are in place for the draw.
    for (const PlacedGlyph& p : placed) atlasGlyphs.push_back(atlas_.Get(p.c, rasterPx));
    batch_.SetTexture(atlas_.Texture(), true);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const AtlasGlyph& g = atlasGlyphs[i];
        // Characters without a picture add no quad, but the layout has already moved the pen past
        // them.
        if (!g.visible) continue;
        const PlacedGlyph& p = placed[i];
        const float x0 = p.x + static_cast<float>(g.left) * unit;
        // `top` counts up from the baseline and `height` down from there: baseline 100, top 16,
        // height 20 and unit 0.5 give y1 = 108 and y0 = 98.
        const float y1 = p.baseline + static_cast<float>(g.top) * unit;
        const float x1 = x0 + static_cast<float>(g.width) * unit;
        const float y0 = y1 - static_cast<float>(g.height) * unit;
        Vector3 c0 = toWorld.MultiplyPoint3x4(Vector3(x0, y0, 0));
        Vector3 c1 = toWorld.MultiplyPoint3x4(Vector3(x0, y1, 0));
        Vector3 c2 = toWorld.MultiplyPoint3x4(Vector3(x1, y1, 0));
        Vector3 c3 = toWorld.MultiplyPoint3x4(Vector3(x1, y0, 0));
        if (pixelSnap) {
            // Whole pixels keep small labels sharp.
            const Vector3 d(std::round(c0.x) - c0.x, std::round(c0.y) - c0.y, 0);
            // All four corners take the first corner's shift, so the quad keeps its size: 10.3 and
            // 18.3 become 10 and 18.
            c0 += d;
            c1 += d;
            c2 += d;
            c3 += d;
        }
        const QuadVertex q[4] = {{c0.x, c0.y, c0.z, g.u0, g.v0, color.r, color.g, color.b, color.a},
                                 {c1.x, c1.y, c1.z, g.u0, g.v1, color.r, color.g, color.b, color.a},
                                 {c2.x, c2.y, c2.z, g.u1, g.v1, color.r, color.g, color.b, color.a},
                                 {c3.x, c3.y, c3.z, g.u1, g.v0, color.r, color.g, color.b, color.a}};
        batch_.AddQuad(q);
        ++stats_.glyphs;
    }
}

void FrameRenderer::DrawOverlayCanvases() {
    std::vector<Canvas*> overlay;
    for (Canvas* c : Canvas::AllEnabled()) {
        // Only a canvas that is its own sorting canvas starts a draw here; the others are reached
        // from their parent by DrawUiNode.
        if (!c->isActiveAndEnabled() || c->sortingCanvas() != c || !c->rectTransform() || UnderDisabledCanvas(*c)) continue;
        const Canvas* root = c->rootCanvas();
        // Without a camera a camera canvas draws as an overlay; with a hidden one it is hidden too
        // (the photo capture hides the interface by hiding the camera that draws it).
        const bool cameraless = root->renderMode == RenderMode::ScreenSpaceCamera && !root->worldCamera.get();
        if (root->renderMode == RenderMode::ScreenSpaceOverlay || cameraless) overlay.push_back(c);
    }
    if (overlay.empty()) return;
    // Lower sorting orders are drawn first and end up underneath; equal ones follow the hierarchy.
    std::stable_sort(overlay.begin(), overlay.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->HierarchyKey() < b->HierarchyKey();
    });
    overlayView_ = View{};
    overlayView_.target = &frame_;
    overlayView_.viewport = Rect(0, 0, static_cast<float>(frame_.width), static_cast<float>(frame_.height));
    // The negative size stands for no clip, which DrawUiNode tests for before it intersects boxes.
    scissor_ = Rect(0, 0, -1, -1);
    // The matrix spans the screen's size and the viewport the frame's, so a frame larger than the
    // screen shows the same layout with finer glyphs.
    const Matrix4x4 mvp = PixelOrtho(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    for (Canvas* c : overlay) DrawCanvas(overlayView_, *c, mvp, false);
}

// Draws the commands in the order given, so later ones cover earlier ones. Unlike the canvases it
// works directly in frame pixels, which is why the text scale is 1.
void FrameRenderer::DrawGui(const std::vector<GuiCommand>& commands) {
    overlayView_ = View{};
    overlayView_.target = &frame_;
    overlayView_.viewport = Rect(0, 0, static_cast<float>(frame_.width), static_cast<float>(frame_.height));
    scissor_ = Rect(0, 0, -1, -1);
    BindTarget(overlayView_);
    UiState(false);
    glDisable(GL_STENCIL_TEST);
    // The frame height flips y: with 600, a rect at y 20 and 30 high gets its bottom edge at 550.
    const float h = static_cast<float>(frame_.height);
    batch_.Begin(programs_.quad, PixelOrtho(static_cast<float>(frame_.width), h));
    batch_.SetClip(0);
    for (const GuiCommand& cmd : commands) {
        // Overlay rects run from the top left, y down.
        const Rect r(cmd.rect.x, h - cmd.rect.y - cmd.rect.height, cmd.rect.width, cmd.rect.height);
        const float size = static_cast<float>(std::clamp(cmd.fontSize, 1, 1000));
        // Wrapping and placing share this measure, so a line that was wrapped to fit also fits
        // when it is laid out.
        const CharWidth width = [&](char32_t c) { return glyphs_.Advance(c, size); };
        auto quad = [&](const Texture* t, const Color& c) {
            batch_.SetTexture(cache_.TextureId(t));
            UiShape s;
            s.AddQuad(r, Rect(0, 0, 1, 1));
            AddShape(batch_, s, Matrix4x4::identity, c);
        };
        // An area narrowed to zero width turns wrapping off, so the text runs past a very small
        // box instead of breaking at each character.
        auto label = [&](float horizontal, float vertical, const Rect& area) {
            if (cmd.text.empty()) return;
            const auto lines = WrapLines(cmd.text, area.width, width);
            EmitText(lines, area, size, size * 1.15f, horizontal, vertical, cmd.color, Matrix4x4::identity, 1,
                     width, true);
        };
        switch (cmd.kind) {
            case GuiCommand::Kind::Box:
                // The background fades with the command's colour: an alpha of 0.5 gives 0.35.
                quad(nullptr, Color(0.1f, 0.1f, 0.1f, 0.7f * cmd.color.a));
                // The title sits at the top centre. y grows upwards here, so taking 4 off the
                // height leaves the gap above the text.
                label(0.5f, 0, Rect(r.x + 4, r.y, std::max(0.f, r.width - 8), std::max(0.f, r.height - 4)));
                break;
            case GuiCommand::Kind::Button:
                quad(nullptr, Color(0.3f, 0.3f, 0.3f, 0.9f * cmd.color.a));
                label(0.5f, 0.5f, Rect(r.x + 4, r.y, std::max(0.f, r.width - 8), r.height));
                break;
            case GuiCommand::Kind::Label: label(0, 0, r); break;
            case GuiCommand::Kind::Texture:
                if (cmd.texture) quad(cmd.texture, cmd.color);
                break;
        }
    }
}

}  // namespace platform::render
