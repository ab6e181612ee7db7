#pragma once
// Draws one engine frame: every camera in depth order (clear, background layer, opaque
// renderers, transparent ones back to front, canvases of the camera), then the overlay canvases
// and the immediate-mode overlay, into an offscreen frame the size of the screen. Internal to
// the renderer; RenderSystem is the public face.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Rect.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/GpuCache.h"
#include "platform/render/QuadBatch.h"
#include "platform/render/RenderStats.h"
#include "platform/render/Shaders.h"
#include "platform/render/TextLayout.h"

namespace platform {
class Camera;
class Canvas;
class Component;
class Graphic;
class Image;
class Light;
class Material;
class Mesh;
class RawImage;
class RenderTexture;
class Renderer;
class SceneObject;
class SpriteRenderer;
class Text;
class TextMesh;
class Texture;
class Texture2D;
class GlyphRaster;
struct GuiCommand;
}

namespace platform::render {

// What one camera (or the overlay) draws into.
struct View {
    const Camera* camera = nullptr;
    const RenderTarget* target = nullptr;
    Rect viewport;  // pixels of the target
    Matrix4x4 view, projection, viewProjection;
    Vector3 position, forward;
    bool orthographic = false;
};

// A light as the shaders take it.
struct Lighting {
    Vector3 direction{0, -1, 0};  // the way the light travels
    Color color = Color::white;
    Color ambient;
};

class FrameRenderer {
public:
    explicit FrameRenderer(const GlyphRaster& glyphs);
    ~FrameRenderer();
    // Builds the shaders; false with the reason in `error`.
    bool Init(std::string& error);
    void Release();

    // Draws the scenes' cameras and canvases as they are now.
    void DrawFrame(int width, int height);
    // Adds the immediate-mode overlay once per frame (before read-back or presenting).
    void FinishFrame();
    // Draws the cameras (depth order) into `target` instead of their own targets and reads it
    // back, RGBA rows bottom to top.
    bool DrawCamerasInto(const std::vector<Camera*>& cameras, const std::shared_ptr<RenderTexture>& target,
                         std::vector<std::uint8_t>& rgba);
    // The finished frame in RGBA, rows bottom to top, alpha 255; `area` in frame pixels.
    bool ReadPixels(const Rect& area, Texture2D& out);

    const RenderTarget& frame() const { return frame_; }
    const RenderStats& stats() const { return stats_; }
    bool frameDrawn() const { return frameDrawn_; }

private:
    struct Item;
    struct CanvasDraw;

    // Scene side (SceneDraw.cpp).
    void CollectScene();
    // All skinned items' bones in one buffer for the frame (a buffer changed between draws
    // would make a software GPU finish the draws before it).
    void UploadBones();
    void DrawCamera(const Camera& camera);
    void DrawBackground(const View& v, const Camera& camera);
    void DrawMeshItem(const View& v, const Item& item, const Material* material);
    void DrawSpriteItem(const View& v, const SpriteRenderer& sprite);
    void DrawTextMesh(const View& v, const TextMesh& text);
    Lighting LightFor(const View& v) const;

    // UI side (UiDraw.cpp).
    void DrawCanvas(const View& v, Canvas& canvas, const Matrix4x4& mvp, bool worldSpace);
    void DrawUiNode(CanvasDraw& cd, const SceneObject& object);
    // shapeOnly: the graphic's shape (texture alpha) for a mask's stencil, not its colour.
    void DrawGraphic(CanvasDraw& cd, const Graphic& graphic, bool shapeOnly);
    void DrawText(CanvasDraw& cd, const Text& text);
    void DrawGui(const std::vector<GuiCommand>& commands);
    void DrawOverlayCanvases();
    // Glyph quads of text lines into the batch (its matrix already set); `toWorld` takes the
    // layout's units to the batch's space, `pixelScale` is target pixels per layout unit.
    void EmitText(const std::vector<std::string>& lines, const Rect& rect, float fontSize, float lineHeight,
                  float horizontal, float vertical, const Color& color, const Matrix4x4& toWorld, float pixelScale,
                  const CharWidth& width, bool pixelSnap = false);
    float PixelsPerUnitAt(const View& v, const Vector3& world) const;

    // Blur behind surfaces (Blur.cpp): copies the view's pixels, blurs them by `amount` and binds
    // the result for the frost program. Returns the GL texture.
    GLuint BlurBehind(const View& v, float amount);

    void BindTarget(const View& v);
    void ApplyScissor();

    const GlyphRaster& glyphs_;
    Programs programs_;
    GpuCache cache_;
    GlyphAtlas atlas_;
    QuadBatch batch_;
    RenderTarget frame_;
    RenderTarget blurCopy_, blurA_, blurB_;
    GLuint fullTriangleVao_ = 0, fullTriangleVbo_ = 0;
    GLuint bonesUbo_ = 0;
    GLint uboAlignment_ = 0;
    std::vector<std::uint8_t> boneBytes_;
    // Skinned meshes with more bones than a draw takes, posed on the CPU this frame.
    std::vector<std::shared_ptr<Mesh>> baked_;
    RenderStats stats_;
    bool frameDrawn_ = false;
    bool guiDrawn_ = false;
    std::int64_t framesSinceCollect_ = 0;

    std::vector<Item> items_;
    std::vector<Canvas*> worldCanvases_;
    const Light* sun_ = nullptr;
    const View* currentView_ = nullptr;
    View overlayView_;  // the whole frame, for overlay canvases and the immediate-mode overlay
    // The scissor box in force (pixels of the target); width < 0: none.
    Rect scissor_{0, 0, -1, -1};
    int stencilDepth_ = 0;
    bool initialised_ = false;
};

}  // namespace platform::render
