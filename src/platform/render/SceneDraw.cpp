// The world side of a frame: what the cameras see, in depth order.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/animation/SkinnedMeshRenderer.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/SpriteRenderer.h"
#include "platform/graphics/Texture.h"
#include "platform/render/CameraBackground.h"
#include "platform/render/FrameParts.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/UiGeometry.h"
#include "platform/text/GlyphRaster.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextMesh.h"

namespace platform::render {
namespace {

// World units per font pixel of 3D text at character size 1.
constexpr float kTextMeshUnitsPerPixel = 0.1f;
// Font size in pixels that DrawTextMesh falls back to when a TextMesh has a font size of zero or
// less.
constexpr int kTextMeshDefaultSize = 16;

// A layer outside 0 to 31 has no bit in the mask and counts as visible; testing it first also
// keeps the shift in range. Mask 5 (binary 101) lets layers 0 and 2 through and rejects layer 1.
bool InMask(int mask, int layer) { return layer < 0 || layer > 31 || (mask & (1 << layer)) != 0; }

// GL state for batched quads: blended, visible from both sides, and never writing depth, so
// overlapping quads do not cut each other out. Alpha has its own factors so that the target
// gathers coverage: 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. Depth writes stay off
// afterwards, so code that needs them has to turn them on again.
void SetBatchState(bool depthTest) {
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (depthTest) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
}

// Looks at the ancestors only, starting from the parent; the canvas's own enabled flag is left to
// the caller. One disabled canvas anywhere above is enough to hide it.
bool UnderDisabledCanvas(const Canvas& c) {
    for (const SceneObject* o = c.gameObject().parent(); o; o = o->parent())
        for (Canvas* other : o->GetComponents<Canvas>())
            if (!other->enabled()) return true;
    return false;
}

// Applies the model matrix on the CPU, so quads of differently placed objects can share a batch
// whose program knows only the view projection.
QuadVertex Vertex(const Matrix4x4& m, float x, float y, float u, float v, const Color& c) {
    const Vector3 p = m.MultiplyPoint3x4(Vector3(x, y, 0));
    return QuadVertex{p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a};
}

}  // namespace

// Flattens the active scenes into the lists that DrawCamera reads, so it has to run before the
// cameras are drawn. Items hold raw pointers to components, meshes and materials, which means the
// lists are good only while the scenes stay unchanged. Everything is cleared before the engine
// check, so without an engine the lists are empty rather than stale.
void FrameRenderer::CollectScene() {
    items_.clear();
    baked_.clear();
    worldCanvases_.clear();
    sun_ = nullptr;
    if (!Engine::HasCurrent()) return;
    std::vector<const SceneObject*> stack;
    for (Scene* scene : Engine::Current().scenes().AllScenes())
        for (auto it = scene->rootObjects().rbegin(); it != scene->rootObjects().rend(); ++it) stack.push_back(it->get());
    // Depth-first walk with an explicit stack. Roots and children are pushed last to first, so
    // they come off first to last, with an object's subtree ahead of its next sibling. This order
    // decides which of two otherwise equal items is drawn first.
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        // Leaving here also keeps the children off the stack, so an inactive object drops its
        // whole subtree.
        if (!o->activeInHierarchy()) continue;
        for (const auto& comp : o->components()) {
            Component* c = comp.get();
            if (!c->enabled() || c->IsDestroying()) continue;
            if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
                const MeshFilter* mf = o->GetComponent<MeshFilter>();
                if (!mf || !mf->mesh || mf->mesh->triangles().empty()) continue;
                Item item;
                item.kind = Item::Kind::Mesh;
                item.component = mr;
                item.mesh = mf->mesh.get();
                item.model = o->transform().localToWorldMatrix();
                item.center = mr->bounds().center;
                item.layer = o->layer;
                item.sortingOrder = mr->sortingOrder;
                for (const auto& m : mr->sharedMaterials()) item.materials.push_back(m.get());
                // DrawCamera loops over the materials and draws the mesh once for each, so an
                // empty list would make the mesh vanish. A single null entry keeps it drawn.
                if (item.materials.empty()) item.materials.push_back(nullptr);
                items_.push_back(std::move(item));
            } else if (auto* skin = dynamic_cast<SkinnedMeshRenderer*>(c)) {
                if (!skin->sharedMesh || skin->sharedMesh->triangles().empty()) continue;
                Item item;
                item.kind = Item::Kind::Mesh;
                item.component = skin;
                item.mesh = skin->sharedMesh.get();
                item.model = o->transform().localToWorldMatrix();
                item.layer = o->layer;
                item.sortingOrder = skin->sortingOrder;
                const Mesh& mesh = *skin->sharedMesh;
                const std::size_t boneCount = mesh.bindposes().size();
                // Provisional centre from the unposed mesh; the shader path below replaces it with
                // one that follows the pose, since a far-off centre would spoil the far-to-near
                // sort.
                item.center = item.model.MultiplyPoint3x4(mesh.bounds().center);
                if (!mesh.boneWeights().empty() && boneCount > 0) {
                    if (boneCount <= static_cast<std::size_t>(kMaxShaderBones)) {
                        skin->BoneMatrices(item.bones);
                        item.center = item.model.MultiplyPoint3x4(skin->BoundsFor(item.bones).center);
                        // Pads missing matrices with identity, or cuts extra ones, so the list
                        // matches the bind poses. With the check above, this guarantees that
                        // UploadBones never copies more than one block for an item.
                        item.bones.resize(boneCount, Matrix4x4::identity);
                    } else {
                        // Too many bones for the shader's array: the pose is worked out on the CPU
                        // instead. The item holds just a raw pointer, so baked_ has to own the
                        // mesh until the next CollectScene. item.bones stays empty, which makes
                        // DrawMeshItem choose the unskinned program.
                        auto baked = std::make_shared<Mesh>();
                        skin->BakeMesh(*baked);
                        item.mesh = baked.get();
                        baked_.push_back(std::move(baked));
                    }
                }
                for (const auto& m : skin->sharedMaterials()) item.materials.push_back(m.get());
                if (item.materials.empty()) item.materials.push_back(nullptr);
                items_.push_back(std::move(item));
            } else if (auto* sr = dynamic_cast<SpriteRenderer*>(c)) {
                if (!sr->sprite) continue;
                Item item;
                item.kind = Item::Kind::Sprite;
                item.component = sr;
                item.model = o->transform().localToWorldMatrix();
                item.center = sr->bounds().center;
                item.layer = o->layer;
                item.sortingOrder = sr->sortingOrder;
                items_.push_back(std::move(item));
            } else if (auto* tm = dynamic_cast<TextMesh*>(c)) {
                if (tm->text.empty()) continue;
                Item item;
                item.kind = Item::Kind::Text;
                item.component = tm;
                item.model = o->transform().localToWorldMatrix();
                item.center = o->transform().position();
                item.layer = o->layer;
                items_.push_back(std::move(item));
            } else if (auto* light = dynamic_cast<Light*>(c)) {
                // The strongest directional light becomes the sun. The comparison is strict, so
                // with intensities 1, 1 and 0.5 the first one found stays.
                if (light->type == LightType::Directional && (!sun_ || light->intensity > sun_->intensity)) sun_ = light;
            }
        }
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(it->get());
    }
    for (Canvas* c : Canvas::AllEnabled()) {
        // A canvas that sorts as part of another one gets no entry of its own; only those that are
        // their own sorting canvas are listed. DrawCamera applies the same test to camera
        // canvases.
        if (!c->isActiveAndEnabled() || c->sortingCanvas() != c || !c->rectTransform() || UnderDisabledCanvas(*c)) continue;
        if (c->rootCanvas()->renderMode == RenderMode::WorldSpace) worldCanvases_.push_back(c);
    }
    // Comes last because the buffer size and the offsets depend on the complete item list.
    UploadBones();
}

// Packs the bone matrices of all skinned items into one uniform buffer in two passes: the first
// hands out offsets and finds the total size, the second copies. DrawMeshItem later binds one
// block at item.boneOffset.
void FrameRenderer::UploadBones() {
    // Each item gets a whole block (the shader's array), at the alignment GL asks for.
    static_assert(sizeof(Matrix4x4) == 16 * sizeof(float), "bone matrices go to GL as they are");
    constexpr std::size_t kBlock = kMaxShaderBones * sizeof(Matrix4x4);
    const std::size_t align = static_cast<std::size_t>(std::max(uboAlignment_, 16));
    // Rounds the block up to a multiple of the alignment, because glBindBufferRange rejects other
    // offsets. With an alignment of 256, a block of 1000 bytes would take 1024. The minimum of 16
    // above also rules out a division by zero.
    const std::size_t stride = (kBlock + align - 1) / align * align;
    std::size_t used = 0;
    for (Item& item : items_) {
        if (item.bones.empty()) continue;
        item.boneOffset = used;
        used += stride;
    }
    if (used == 0) return;
    // Zero fill covers the slots after an item's last bone and the padding between blocks.
    boneBytes_.assign(used, 0);
    for (const Item& item : items_)
        if (!item.bones.empty())
            std::memcpy(boneBytes_.data() + item.boneOffset, item.bones.data(), item.bones.size() * sizeof(Matrix4x4));
    glBindBuffer(GL_UNIFORM_BUFFER, bonesUbo_);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(used), boneBytes_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

// Chooses the light for one view: the sun if the scenes have one, otherwise the default light if
// it is switched on and there is a camera, otherwise black, which leaves only the ambient part.
Lighting FrameRenderer::LightFor(const View& v) const {
    Lighting l;
    l.ambient = RenderSettings::ambientLight;
    if (sun_) {
        l.direction = sun_->transform().forward().normalized();
        l.color = sun_->color * sun_->intensity;
    } else if (RenderSettings::defaultLight && v.camera) {
        // The default direction is given relative to the camera, so this light turns with the view
        // instead of staying fixed in the world.
        l.direction = (v.camera->transform().rotation() * RenderSettings::defaultLightDirection).normalized();
        l.color = RenderSettings::defaultLightColor;
    } else {
        l.color = Color(0, 0, 0, 1);
    }
    return l;
}

// How many target pixels one world unit covers at a point. Orthographic size 5 in a viewport 1000
// high gives 1000 / 10 = 100 at any distance. With a 90 degree field of view and depth 10 it is
// 1000 / (2 * 10 * 1) = 50. Depth is held at the near plane or beyond, so a point behind the
// camera cannot give a zero or negative result.
float FrameRenderer::PixelsPerUnitAt(const View& v, const Vector3& world) const {
    const float h = v.viewport.height;
    if (!v.camera) return 1;
    if (v.orthographic) return h / (2 * std::max(std::fabs(v.camera->orthographicSize), 1e-6f));
    const float depth = std::max(Vector3::Dot(world - v.position, v.forward), std::max(v.camera->nearClipPlane, 1e-3f));
    const float halfFov = std::clamp(v.camera->fieldOfView, 1e-3f, 179.f) * 0.5f * Mathf::Deg2Rad;
    return h / (2 * depth * std::tan(halfFov));
}

// Draws one camera from the lists of CollectScene in a fixed order: clear, background picture,
// opaque meshes, then everything blended, and finally the canvases attached to this camera. Opaque
// meshes go first because they fill the depth buffer that the blended things are tested against.
void FrameRenderer::DrawCamera(const Camera& cam) {
    View v;
    v.camera = &cam;
    if (cam.targetTexture) v.target = cache_.Target(*cam.targetTexture);
    else v.target = &frame_;
    if (!v.target) return;
    const Rect pr = cam.pixelRect();
    // Rounds the edges rather than the size, so cameras side by side meet without a gap or an
    // overlap: an edge at 100.5 becomes 101 for both neighbours.
    const float x0 = std::round(pr.xMin()), y0 = std::round(pr.yMin());
    const float x1 = std::min(std::round(pr.xMax()), static_cast<float>(v.target->width));
    const float y1 = std::min(std::round(pr.yMax()), static_cast<float>(v.target->height));
    if (x1 - x0 < 1 || y1 - y0 < 1) return;
    v.viewport = Rect::MinMaxRect(x0, y0, x1, y1);
    v.view = cam.worldToCameraMatrix();
    v.projection = cam.projectionMatrix();
    v.viewProjection = v.projection * v.view;
    v.position = cam.transform().position();
    v.forward = cam.transform().forward();
    v.orthographic = cam.orthographic;
    ++stats_.cameras;

    // Quads still waiting belong to the previous target and have to be drawn before another one is
    // bound.
    batch_.Flush();
    scissor_ = Rect(0, 0, -1, -1);
    BindTarget(v);
    // glClear obeys the write masks, and SetBatchState leaves depth writes off. Without these
    // lines the depth buffer could keep its old contents.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearDepthf(1);
    glClearStencil(0);
    switch (cam.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor: {
            const Color bg = cam.backgroundColor;
            glClearColor(bg.r, bg.g, bg.b, bg.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            break;
        }
        // Keeps the colours of the cameras drawn before, while the fresh depth lets this camera's
        // objects cover them.
        case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); break;
        case CameraClearFlags::Nothing: break;
    }
    DrawBackground(v, cam);
    glDisable(GL_STENCIL_TEST);

    // Opaque surfaces in scene order.
    glDisable(GL_BLEND);
    // DrawBackground may have left the depth test and depth writes off.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // Transparency is decided for each material, so a mesh with both sorts takes part in this pass
    // and in the sorted one below.
    for (const Item& item : items_) {
        if (item.kind != Item::Kind::Mesh || !InMask(cam.cullingMask, item.layer)) continue;
        for (const Material* m : item.materials)
            if (!ReadMaterial(m).transparent) DrawMeshItem(v, item, m);
    }

    // Transparent surfaces, sprites, 3D text and world canvases, far to near.
    struct Entry {
        // Either item or canvas is set, never both; material is used for mesh items alone. The
        // item pointers lead into items_, which must not grow while the entries are in use.
        const Item* item;
        const Material* material;
        Canvas* canvas;
        float distance;
        int order;
    };
    std::vector<Entry> entries;
    auto distanceTo = [&](const Vector3& p) {
        // An orthographic view sorts by depth along the view direction, a perspective one by
        // straight distance. A point 3 to the side and 4 ahead counts as 4 in the first case and 5
        // in the second.
        return v.orthographic ? Vector3::Dot(p - v.position, v.forward) : (p - v.position).magnitude();
    };
    for (const Item& item : items_) {
        if (!InMask(cam.cullingMask, item.layer)) continue;
        if (item.kind == Item::Kind::Mesh) {
            for (const Material* m : item.materials)
                if (ReadMaterial(m).transparent) entries.push_back({&item, m, nullptr, distanceTo(item.center), item.sortingOrder});
        } else {
            entries.push_back({&item, nullptr, nullptr, distanceTo(item.center), item.sortingOrder});
        }
    }
    for (Canvas* c : worldCanvases_) {
        if (!InMask(cam.cullingMask, c->gameObject().layer)) continue;
        const auto corners = c->rectTransform()->GetWorldCorners();
        const Vector3 centre = (corners[0] + corners[2]) * 0.5f;
        entries.push_back({nullptr, nullptr, c, distanceTo(centre), c->sortingOrder});
    }
    // Sorting order outranks distance: an entry of order 1 at distance 50 is drawn after one of
    // order 0 at distance 2. The stable sort leaves full ties in collection order, so equal
    // entries do not swap places between frames.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.distance > b.distance;
    });
    for (const Entry& e : entries) {
        if (e.canvas) {
            DrawCanvas(v, *e.canvas, v.viewProjection, true);
            continue;
        }
        switch (e.item->kind) {
            case Item::Kind::Mesh: DrawMeshItem(v, *e.item, e.material); break;
            case Item::Kind::Sprite: DrawSpriteItem(v, *static_cast<const SpriteRenderer*>(e.item->component)); break;
            case Item::Kind::Text: DrawTextMesh(v, *static_cast<const TextMesh*>(e.item->component)); break;
        }
    }
    // Sprites and text may still be waiting in the batch; they have to be drawn before the
    // canvases that go on top.
    batch_.Flush();

    // Canvases in front of this camera.
    std::vector<Canvas*> own;
    for (Canvas* c : Canvas::AllEnabled()) {
        if (!c->isActiveAndEnabled() || c->sortingCanvas() != c || !c->rectTransform() || UnderDisabledCanvas(*c)) continue;
        const Canvas* root = c->rootCanvas();
        if (root->renderMode == RenderMode::ScreenSpaceCamera && root->worldCamera.get() == &cam) own.push_back(c);
    }
    // Canvases of equal sorting order fall back to their place in the hierarchy.
    std::stable_sort(own.begin(), own.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->HierarchyKey() < b->HierarchyKey();
    });
    for (Canvas* c : own)
        DrawCanvas(v, *c, PixelOrtho(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())), false);
    batch_.Flush();
}

// Fits the picture to the viewport by changing either the part of the texture shown or the quad.
// Take a texture of aspect 2 in a 100 x 100 view. Fill shows u from 0.25 to 0.75 over the whole
// view; Fit keeps the full texture on a quad 100 x 50 starting at y 25, with the cleared colour
// above and below. Any other mode stretches it.
void FrameRenderer::DrawBackground(const View& v, const Camera& cam) {
    const CameraBackground* bg = cam.GetComponent<CameraBackground>();
    if (!bg || !bg->isActiveAndEnabled() || !bg->texture) return;
    const Texture& tex = *bg->texture;
    if (tex.width() <= 0 || tex.height() <= 0) return;
    const float w = v.viewport.width, h = v.viewport.height;
    const float texAspect = static_cast<float>(tex.width()) / static_cast<float>(tex.height());
    const float viewAspect = w / h;
    Rect quad(0, 0, w, h), uv(0, 0, 1, 1);
    if (bg->fit == BackgroundFit::Fill) {
        if (texAspect > viewAspect) uv = Rect((1 - viewAspect / texAspect) / 2, 0, viewAspect / texAspect, 1);
        else uv = Rect(0, (1 - texAspect / viewAspect) / 2, 1, texAspect / viewAspect);
    } else if (bg->fit == BackgroundFit::Fit) {
        if (texAspect > viewAspect) quad = Rect(0, (h - w / texAspect) / 2, w, w / texAspect);
        else quad = Rect((w - h * texAspect) / 2, 0, h * texAspect, h);
    }
    float u0 = uv.xMin(), u1 = uv.xMax();
    if (bg->mirror) std::swap(u0, u1);
    const Color c = bg->color;
    // Without depth test or depth writes the picture stays behind everything drawn later.
    SetBatchState(false);
    // A camera picture is opaque: no need to blend it over the clear colour.
    if (c.a >= 1 && dynamic_cast<const RenderTexture*>(&tex) == nullptr) glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    batch_.Begin(programs_.quad, PixelOrtho(w, h));
    batch_.SetTexture(cache_.TextureId(&tex));
    batch_.SetClip(0);
    const QuadVertex q[4] = {{quad.xMin(), quad.yMin(), 0, u0, uv.yMin(), c.r, c.g, c.b, c.a},
                             {quad.xMin(), quad.yMax(), 0, u0, uv.yMax(), c.r, c.g, c.b, c.a},
                             {quad.xMax(), quad.yMax(), 0, u1, uv.yMax(), c.r, c.g, c.b, c.a},
                             {quad.xMax(), quad.yMin(), 0, u1, uv.yMin(), c.r, c.g, c.b, c.a}};
    batch_.AddQuad(q);
    batch_.Flush();
}

// Draws a whole mesh with one material, setting the GL state it depends on itself, so opaque and
// sorted passes can both call it in any order.
void FrameRenderer::DrawMeshItem(const View& v, const Item& item, const Material* material) {
    // Waiting quads must be drawn before the state they rely on is changed below.
    batch_.Flush();
    const GpuMesh* gpu = cache_.MeshBuffers(*item.mesh);
    if (!gpu) return;
    const MaterialInfo info = ReadMaterial(material);
    const Matrix4x4 mvp = v.viewProjection * item.model;
    // A mirroring transform turns the winding around.
    glFrontFace(item.model.determinant() < 0 ? GL_CCW : GL_CW);
    if (info.cull == 0) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(info.cull == 1 ? GL_FRONT : GL_BACK);
    }
    glDisable(GL_STENCIL_TEST);
    // Transparent surfaces are tested against depth but do not write it, so they cannot hide
    // something blended after them.
    if (info.transparent) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    if (info.blur) {
        const GLuint behind = BlurBehind(v, info.blurAmount);
        glUseProgram(programs_.frost.id);
        glUniformMatrix4fv(programs_.frost.mvp, 1, GL_FALSE, mvp.data());
        glUniform1i(programs_.frost.tex, 0);
        glUniform1i(programs_.frost.behind, 1);
        glUniform1i(programs_.frost.alphaOnly, 0);
        glUniform2f(programs_.frost.targetOrigin, v.viewport.x, v.viewport.y);
        glUniform2f(programs_.frost.targetSize, v.viewport.width, v.viewport.height);
        // Unit 1 is filled first so that unit 0 is the active one again afterwards, as the other
        // texture binds expect.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, behind);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, cache_.TextureId(info.texture));
        glBindVertexArray(gpu->vao);
        glVertexAttrib4f(3, info.color.r, info.color.g, info.color.b, info.color.a);
        // The frost program takes the tint from the vertex colour; meshes carry their own, so the
        // material colour multiplies in through a constant attribute instead.
        glDisableVertexAttribArray(3);
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        // Whether an attribute array is enabled is stored in the vertex array object, and the
        // mesh's buffers are reused. It has to be switched back on while that object is still
        // bound, or later draws of this mesh would lose their own values.
        glEnableVertexAttribArray(3);
        glBindVertexArray(0);
    } else {
        // Both are needed: a mesh whose buffers carry skin data, and matrices for this item. A
        // mesh baked on the CPU has no matrices and takes the plain program.
        const bool skinned = gpu->skinned && !item.bones.empty();
        const MeshProgram& p = skinned ? programs_.skinned : programs_.mesh;
        glUseProgram(p.id);
        if (skinned)
            glBindBufferRange(GL_UNIFORM_BUFFER, kBonesBinding, bonesUbo_, static_cast<GLintptr>(item.boneOffset),
                              static_cast<GLsizeiptr>(kMaxShaderBones * sizeof(Matrix4x4)));
        glUniformMatrix4fv(p.mvp, 1, GL_FALSE, mvp.data());
        float normal[9];
        NormalMatrix(item.model, normal);
        glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, normal);
        glUniform4f(p.uvTransform, info.uvTransform.x, info.uvTransform.y, info.uvTransform.z, info.uvTransform.w);
        glUniform4f(p.color, info.color.r, info.color.g, info.color.b, info.color.a);
        glUniform1i(p.tex, 0);
        glUniform1f(p.cutoff, info.cutoff);
        glUniform3f(p.emission, info.emission.r, info.emission.g, info.emission.b);
        const Lighting light = LightFor(v);
        glUniform1i(p.lit, info.lit ? 1 : 0);
        glUniform3f(p.lightDir, light.direction.x, light.direction.y, light.direction.z);
        glUniform3f(p.lightColor, light.color.r, light.color.g, light.color.b);
        glUniform3f(p.ambient, light.ambient.r, light.ambient.g, light.ambient.b);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, cache_.TextureId(info.texture));
        glBindVertexArray(gpu->vao);
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
    }
    // Undoes the winding chosen for a mirrored item, so it does not carry over to later draws.
    glFrontFace(GL_CW);
    ++stats_.drawCalls;
    stats_.triangles += gpu->indexCount / 3;
}

// Builds the sprite's rectangle around its pivot, a fraction of the size: size 2 x 1 with pivot
// (0.5, 0) spans x from -1 to 1 and y from 0 to 1. Flipping swaps texture coordinates only, so the
// rectangle stays where it is even with a pivot off centre.
void FrameRenderer::DrawSpriteItem(const View& v, const SpriteRenderer& sr) {
    const Sprite& sprite = *sr.sprite;
    const Vector2 size = sprite.size();
    const Vector2 pivot = sprite.pivot();
    const float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y;
    const float x1 = x0 + size.x, y1 = y0 + size.y;
    const Rect uv = SpriteUv(&sprite);
    float u0 = uv.xMin(), u1 = uv.xMax(), v0 = uv.yMin(), v1 = uv.yMax();
    if (sr.flipX) std::swap(u0, u1);
    if (sr.flipY) std::swap(v0, v1);
    Color c = sr.color;
    if (const auto m = sr.sharedMaterial()) c = c * m->color();
    const Matrix4x4 model = sr.transform().localToWorldMatrix();
    SetBatchState(true);
    glDisable(GL_STENCIL_TEST);
    batch_.Begin(programs_.quad, v.viewProjection);
    batch_.SetClip(0);
    batch_.SetTexture(cache_.TextureId(sprite.texture().get()));
    const QuadVertex q[4] = {Vertex(model, x0, y0, u0, v0, c), Vertex(model, x0, y1, u0, v1, c), Vertex(model, x1, y1, u1, v1, c),
                             Vertex(model, x1, y0, u1, v0, c)};
    batch_.AddQuad(q);
}

// Lays the text out in font pixels and leaves the conversion to world units to a matrix, so
// measuring and line breaks do not depend on the object's scale.
void FrameRenderer::DrawTextMesh(const View& v, const TextMesh& tm) {
    std::string text = tm.richText ? StripRichText(tm.text) : tm.text;
    std::string expanded;
    for (char ch : text) {
        // A tab becomes a fixed number of spaces, not a jump to the next tab stop. Fractions are
        // cut off, so a tab size of 2.7 gives 2.
        if (ch == '\t') expanded.append(static_cast<std::size_t>(std::clamp(tm.tabSize, 0.f, 16.f)), ' ');
        else expanded.push_back(ch);
    }
    const auto lines = SplitLines(expanded);
    const float fontPx = static_cast<float>(tm.fontSize > 0 ? std::min(tm.fontSize, 1000) : kTextMeshDefaultSize);
    const float lh = fontPx * 1.15f * tm.lineSpacing;
    const CharWidth width = [&](char32_t c) { return glyphs_.Advance(c, fontPx); };
    const float w = BlockWidth(lines, width);
    const float h = static_cast<float>(lines.size()) * lh;
    // Places the block so that the anchor falls on the object's origin. With a horizontal fraction
    // of 0.5 and a width of 40, x starts at -20. A vertical fraction of 0 hangs the block below
    // the origin, 1 stands it on top.
    const Rect rect(-HorizontalFraction(tm.anchor) * w, (VerticalFraction(tm.anchor) - 1) * h, w, h);
    const float unitsPerPx = tm.characterSize * kTextMeshUnitsPerPixel;
    // Written as a negated comparison so that NaN is rejected together with zero.
    if (!(std::fabs(unitsPerPx) > 0) || !std::isfinite(unitsPerPx)) return;
    // Read from right to left: font pixels are scaled to units, moved along the local z axis, then
    // placed by the object. The offset is therefore not affected by the character size.
    const Matrix4x4 toWorld = tm.transform().localToWorldMatrix() * Matrix4x4::Translate(Vector3(0, 0, tm.offsetZ)) *
                              Matrix4x4::Scale(Vector3(unitsPerPx, unitsPerPx, unitsPerPx));
    const float scale = std::fabs(tm.transform().lossyScale().y) * std::fabs(unitsPerPx);
    // Screen pixels per font pixel at the object's position: 50 pixels per unit times a scale of
    // 0.1 gives 5.
    const float pixelScale = PixelsPerUnitAt(v, tm.transform().position()) * scale;
    const float horizontal = tm.alignment == TextAlignment::Center ? 0.5f : tm.alignment == TextAlignment::Right ? 1.f : 0.f;
    SetBatchState(true);
    glDisable(GL_STENCIL_TEST);
    batch_.Begin(programs_.quad, v.viewProjection);
    batch_.SetClip(0);
    EmitText(lines, rect, fontPx, lh, horizontal, 0, tm.color, toWorld, pixelScale, width);
}

}  // namespace platform::render
