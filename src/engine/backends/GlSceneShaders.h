// GLSL of the 3D passes: lit instanced meshes with a filtered shadow map, the depth-only shadow
// pass, and camera-facing particle sprites. The version line is added when compiling; the lit
// shader is built with and without SHADOWS and TEXTURED, so a draw pays only for what it uses.
#pragma once

namespace cs::shaders {

// iModel takes locations 3 to 6, one per column, which is why iColor starts at 7. The normal
// matrix arrives ready-made as three columns in the xyz of iNormal0 to iNormal2, and the spare w
// of the first two carries the instance's UV offset. vNormal leaves here unnormalised, since
// interpolation would change its length anyway; the fragment stage normalises it.
inline constexpr const char* kLitVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmissive;
layout(location = 9) in vec4 iFlags;
layout(location = 10) in vec4 iNormal0;
layout(location = 11) in vec4 iNormal1;
layout(location = 12) in vec4 iNormal2;
uniform mat4 uViewProj;
uniform mat4 uLightVP;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
// One value per instance: flat, so the rasteriser neither sets them up per triangle nor
// interpolates them per pixel.
flat out vec4 vColor;
flat out vec4 vEmissive;
flat out vec4 vFlags;
#ifdef SHADOWS
out vec4 vShadowPos;
#endif
void main() {
    vec4 w = iModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    // Per instance, not per vertex: a matrix inverse per vertex is a real cost on software GL.
    vNormal = mat3(iNormal0.xyz, iNormal1.xyz, iNormal2.xyz) * aNormal;
    vUV = aUV + vec2(iNormal0.w, iNormal1.w);
    vColor = iColor;
    vEmissive = iEmissive;
    vFlags = iFlags;
#ifdef SHADOWS
    vShadowPos = uLightVP * w;
#endif
    gl_Position = uViewProj * w;
}
)";

inline constexpr const char* kLitFS = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
flat in vec4 vColor;
flat in vec4 vEmissive;
flat in vec4 vFlags;
#ifdef SHADOWS
in vec4 vShadowPos;
#endif
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uEye;
uniform float uShadowStrength;
uniform float uTexel;
uniform int uTaps;
out vec4 fragColor;
#ifdef SHADOWS
float shadowTap(vec2 at, float z) { return textureLod(uShadow, vec3(at, z), 0.0); }
float shadowFactor(vec3 n, vec3 l) {
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
    float z = p.z - (0.0008 + 0.0025 * (1.0 - clamp(dot(n, l), 0.0, 1.0)));
    // Each tap is already a bilinear 2x2 comparison; a small grid of them gives the soft edge.
    float mid = float(uTaps - 1) * 0.5;
    vec2 reach = vec2(mid * uTexel * 1.5);
    // Two opposite corners of the kernel first: where they agree the pixel is almost surely far
    // from any shadow edge, and the other taps would only repeat them. A loop, not an if:
    // software GL skips a loop that no pixel of a block enters, but runs both sides of a branch.
    float a = shadowTap(p.xy - reach, z), b = shadowTap(p.xy + reach, z);
    float pair = a + b;
    int grid = pair > 0.001 && pair < 1.999 ? uTaps : 0;
    float sum = 0.0;
    for (int y = 0; y < grid; ++y)
        for (int x = 0; x < uTaps; ++x) sum += shadowTap(p.xy + (vec2(x, y) - mid) * uTexel * 1.5, z);
    return grid > 0 ? sum / float(uTaps * uTaps) : pair * 0.5;
}
#endif
void main() {
    vec4 base = vColor;
#ifdef TEXTURED
    base *= texture(uTex, vUV);
#endif
    vec3 glow = vEmissive.rgb * vEmissive.a;
    if (vFlags.x > 0.5) {
        fragColor = vec4(base.rgb + glow, base.a);
        return;
    }
    vec3 n = normalize(vNormal);
    vec3 l = -uLightDir;
    float diff = clamp((dot(n, l) + 0.2) / 1.2, 0.0, 1.0);
#ifdef SHADOWS
    float sh = vFlags.y > 0.5 ? shadowFactor(n, l) : 1.0;
#else
    float sh = 1.0;
#endif
    float direct = diff * mix(1.0 - uShadowStrength, 1.0, sh);
    vec3 amb = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vec3 v = normalize(uEye - vWorld);
    // x^40 by six products: software GL turns pow() into a logarithm and an exponential.
    float s1 = max(dot(n, normalize(l + v)), 0.0);
    float s8 = s1 * s1;
    s8 *= s8;
    s8 *= s8;
    float s32 = s8 * s8;
    s32 *= s32;
    float highlight = s32 * s8 * 0.18 * sh;
    vec3 c = base.rgb * (amb * 0.6 + uLightColor * direct * 0.72) + uLightColor * highlight + glow;
    fragColor = vec4(min(c, vec3(1.0)), base.a);
}
)";

// uLightVP must hold the same matrix as in the lit pass, or the depths stored here won't match the
// ones compared there. Positions and iModel keep the lit shader's locations, 0 and 3.
inline constexpr const char* kDepthVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 iModel;
uniform mat4 uLightVP;
void main() { gl_Position = uLightVP * iModel * vec4(aPos, 1.0); }
)";
// Empty on purpose: the rasteriser writes depth by itself, and no colour output is declared.
inline constexpr const char* kDepthFS = R"(
void main() {}
)";

// uRight and uUp span the plane the sprite lies in. The corner is turned by aSizeRot.y radians,
// then scaled by aSizeRot.x: corner (1, 0) with a quarter turn and size 2 becomes (0, 2), two
// steps along uUp. Location 3 is the UV here, not a matrix, so the lit meshes' vertex layout
// doesn't fit.
inline constexpr const char* kParticleVS = R"(
layout(location = 0) in vec3 aCentre;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec2 aSizeRot;
layout(location = 3) in vec2 aUV;
layout(location = 4) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUV;
out vec4 vColor;
void main() {
    float c = cos(aSizeRot.y), s = sin(aSizeRot.y);
    vec2 k = vec2(aCorner.x * c - aCorner.y * s, aCorner.x * s + aCorner.y * c) * aSizeRot.x;
    vec3 p = aCentre + uRight * k.x + uUp * k.y;
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";
// Discarding below 0.01 alpha keeps nearly invisible texels from touching colour or depth. The
// test uses the product, so texture alpha 0.5 times vertex alpha 0.01 gives 0.005 and is dropped.
inline constexpr const char* kParticleFS = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTex, vUV) * vColor;
    if (c.a < 0.01) discard;
    fragColor = c;
}
)";

}  // namespace cs::shaders
