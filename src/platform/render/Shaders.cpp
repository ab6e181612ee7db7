/*
 * Holds the GLSL sources and turns them into linked programs with their uniform locations looked
 * up. Programs::Build compiles in a fixed order and stops at the first failure; both mesh programs
 * share one fragment shader and go through BuildMesh, while quad and frost share one vertex
 * shader. The locations belong to the program they were read from, so they are good until Release
 * or another Build. Both calls need a current GL context.
 */
#include "platform/render/Shaders.h"

namespace platform::render {
namespace {

// uUvTransform holds the scale in xy and the offset in zw. The normal may leave here at any
// length, since the fragment shader normalises it.
const char* kMeshVertex = R"(
uniform mat4 uMvp;
uniform mat3 uNormalMatrix;
uniform vec4 uUvTransform;
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
in vec4 aColor;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uMvp * vec4(aPosition, 1.0);
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vColor = aColor;
}
)";

// Weights are divided by their sum, so they need not add up to 1: 0.5 and 0.25 count as 2/3 and
// 1/3. A vertex without weights keeps its place. The array size must match kMaxShaderBones.
const char* kSkinnedVertex = R"(
uniform mat4 uMvp;
uniform mat3 uNormalMatrix;
uniform vec4 uUvTransform;
layout(std140) uniform Bones { mat4 uBones[128]; };
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
in vec4 aColor;
in vec4 aJoints;
in vec4 aWeights;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    float total = aWeights.x + aWeights.y + aWeights.z + aWeights.w;
    mat4 skin = mat4(1.0);
    if (total > 0.0) {
        skin = aWeights.x * uBones[int(aJoints.x)] + aWeights.y * uBones[int(aJoints.y)] +
               aWeights.z * uBones[int(aJoints.z)] + aWeights.w * uBones[int(aJoints.w)];
        skin /= total;
    }
    gl_Position = uMvp * (skin * vec4(aPosition, 1.0));
    vNormal = uNormalMatrix * (mat3(skin) * aNormal);
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vColor = aColor;
}
)";

// uLightDir points the way the light travels, hence the minus. Back faces turn their normal round,
// so both sides of a thin surface are lit. A mesh without normals gets the full light instead of a
// division by zero. Emission is added after lighting, so it shows in the dark and on unlit
// surfaces too.
const char* kMeshFragment = R"(
uniform vec4 uColor;
uniform sampler2D uTex;
uniform int uLit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uCutoff;
uniform vec3 uEmission;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() {
    vec4 base = texture(uTex, vUv) * uColor * vColor;
    if (base.a < uCutoff) discard;
    vec3 rgb = base.rgb;
    if (uLit == 1) {
        float len = length(vNormal);
        float diffuse = 1.0;
        if (len > 1e-6) {
            vec3 n = vNormal / len;
            if (!gl_FrontFacing) n = -n;
            diffuse = max(dot(n, -uLightDir), 0.0);
        }
        rgb = base.rgb * (uAmbient + uLightColor * diffuse);
    }
    oColor = vec4(rgb + uEmission, base.a);
}
)";

const char* kQuadVertex = R"(
uniform mat4 uMvp;
in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uMvp * vec4(aPosition, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

// With uAlphaOnly the red channel becomes the alpha of a white texel: red 0.5 under a vertex alpha
// of 0.8 gives 0.4. A uClip of 0 drops just the fully transparent pixels; discarded pixels leave
// the stencil alone as well.
const char* kQuadFragment = R"(
uniform sampler2D uTex;
uniform int uAlphaOnly;
uniform float uClip;
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() {
    vec4 t = texture(uTex, vUv);
    if (uAlphaOnly == 1) t = vec4(1.0, 1.0, 1.0, t.r);
    vec4 c = t * vColor;
    if (c.a <= uClip) discard;
    oColor = c;
}
)";

// Positions are already in clip space. A triangle corner at x = 3 gets u = 2, so the visible span
// from -1 to 1 still maps to 0 to 1.
const char* kBlurVertex = R"(
in vec3 aPosition;
out vec2 vUv;
void main() {
    gl_Position = vec4(aPosition.xy, 0.0, 1.0);
    vUv = aPosition.xy * 0.5 + 0.5;
}
)";

// Nine samples along uStep, mirrored around the centre. The centre weight plus twice the other
// four comes to 1, so blurring does not change the brightness.
const char* kBlurFragment = R"(
uniform sampler2D uTex;
uniform vec2 uStep;
in vec2 vUv;
out vec4 oColor;
void main() {
    const float w0 = 0.2270270270;
    const float w1 = 0.1945945946;
    const float w2 = 0.1216216216;
    const float w3 = 0.0540540541;
    const float w4 = 0.0162162162;
    vec4 c = texture(uTex, vUv) * w0;
    c += (texture(uTex, vUv + uStep) + texture(uTex, vUv - uStep)) * w1;
    c += (texture(uTex, vUv + 2.0 * uStep) + texture(uTex, vUv - 2.0 * uStep)) * w2;
    c += (texture(uTex, vUv + 3.0 * uStep) + texture(uTex, vUv - 3.0 * uStep)) * w3;
    c += (texture(uTex, vUv + 4.0 * uStep) + texture(uTex, vUv - 4.0 * uStep)) * w4;
    oColor = c;
}
)";

// The window position picks the spot in the blurred picture: pixel 300 in a viewport that starts
// at 100 and is 400 wide reads u = 0.5. Alpha comes from the tint alone.
const char* kFrostFragment = R"(
uniform sampler2D uTex;
uniform sampler2D uBehind;
uniform vec2 uTargetOrigin;
uniform vec2 uTargetSize;
uniform int uAlphaOnly;
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() {
    vec4 t = texture(uTex, vUv);
    if (uAlphaOnly == 1) t = vec4(1.0, 1.0, 1.0, t.r);
    vec4 tint = t * vColor;
    vec3 behind = texture(uBehind, (gl_FragCoord.xy - uTargetOrigin) / uTargetSize).rgb;
    oColor = vec4(behind * tint.rgb, tint.a);
}
)";

}  // namespace

namespace {
// A uniform the linker dropped gets location -1, which GL ignores when it is set.
bool BuildMesh(MeshProgram& mesh, const char* vertex, std::string& error) {
    mesh.id = gl::BuildProgram(vertex, kMeshFragment, error);
    if (!mesh.id) return false;
    mesh.mvp = glGetUniformLocation(mesh.id, "uMvp");
    mesh.normalMatrix = glGetUniformLocation(mesh.id, "uNormalMatrix");
    mesh.uvTransform = glGetUniformLocation(mesh.id, "uUvTransform");
    mesh.color = glGetUniformLocation(mesh.id, "uColor");
    mesh.tex = glGetUniformLocation(mesh.id, "uTex");
    mesh.lit = glGetUniformLocation(mesh.id, "uLit");
    mesh.lightDir = glGetUniformLocation(mesh.id, "uLightDir");
    mesh.lightColor = glGetUniformLocation(mesh.id, "uLightColor");
    mesh.ambient = glGetUniformLocation(mesh.id, "uAmbient");
    mesh.cutoff = glGetUniformLocation(mesh.id, "uCutoff");
    mesh.emission = glGetUniformLocation(mesh.id, "uEmission");
    mesh.bonesBlock = glGetUniformBlockIndex(mesh.id, "Bones");
    // The plain mesh shader has no Bones block, so its index is invalid and there is nothing to
    // bind.
    if (mesh.bonesBlock != GL_INVALID_INDEX) glUniformBlockBinding(mesh.id, mesh.bonesBlock, kBonesBinding);
    return true;
}
}  // namespace

// After a failure the programs built so far keep their ids; Release copes with such a half-built
// set.
bool Programs::Build(std::string& error) {
    if (!BuildMesh(mesh, kMeshVertex, error)) return false;
    if (!BuildMesh(skinned, kSkinnedVertex, error)) return false;

    quad.id = gl::BuildProgram(kQuadVertex, kQuadFragment, error);
    if (!quad.id) return false;
    quad.mvp = glGetUniformLocation(quad.id, "uMvp");
    quad.tex = glGetUniformLocation(quad.id, "uTex");
    quad.alphaOnly = glGetUniformLocation(quad.id, "uAlphaOnly");
    quad.clip = glGetUniformLocation(quad.id, "uClip");

    blur.id = gl::BuildProgram(kBlurVertex, kBlurFragment, error);
    if (!blur.id) return false;
    blur.tex = glGetUniformLocation(blur.id, "uTex");
    blur.step = glGetUniformLocation(blur.id, "uStep");

    frost.id = gl::BuildProgram(kQuadVertex, kFrostFragment, error);
    if (!frost.id) return false;
    frost.mvp = glGetUniformLocation(frost.id, "uMvp");
    frost.tex = glGetUniformLocation(frost.id, "uTex");
    frost.behind = glGetUniformLocation(frost.id, "uBehind");
    frost.targetOrigin = glGetUniformLocation(frost.id, "uTargetOrigin");
    frost.targetSize = glGetUniformLocation(frost.id, "uTargetSize");
    frost.alphaOnly = glGetUniformLocation(frost.id, "uAlphaOnly");
    return true;
}

// Ids are set to zero once deleted, so a second call does nothing.
void Programs::Release() {
    for (GLuint* p : {&mesh.id, &skinned.id, &quad.id, &blur.id, &frost.id}) {
        if (*p) glDeleteProgram(*p);
        *p = 0;
    }
}

}  // namespace platform::render
