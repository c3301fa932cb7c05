/*
 * Paints the panorama texel by texel: each texel becomes a direction, its angle from the zenith
 * picks a place in the sky or ground gradient, and the sun and its halo are laid over the sky half
 * only. skyShape bends the gradients and the halo's falloff, and skyOver does the compositing.
 * Colours stay floats until the final bytes.
 */
#include "engine/3d/ProceduralSky.h"

#include <algorithm>
#include <cmath>

#include "engine/kit/Math.h"

namespace engine {

namespace {

constexpr double kPiDouble = 3.14159265358979323846;

SkyColour toColour(const Color4B& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

// a + (b - a) * t, alpha included.
SkyColour mixColour(const SkyColour& a, const SkyColour& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

std::uint8_t toByte(float value) { return clampedByte(value * 255); }

}  // namespace

// k picks the curve. Between 0 and 1 it rises early (t 0.5, k 0.25 gives 1 - 0.5^4 = 0.9375), from
// 1 up it is t^k (k 2 gives 0.25), and below 0 it is an S about the middle (k -2 takes 0.25 to
// 0.125 and 0.75 to 0.875). A k of 0 gives 0 for every t.
float skyShape(float t, float k) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (k > 0 && k < 1) return 1.0f - std::pow(1.0f - t, 1.0f / k);
    if (k >= 1) return std::pow(t, k);
    if (k < 0) {
        if (t < 0.5f) return 0.5f * std::pow(2.0f * t, -k);
        return 0.5f * (1.0f - std::pow(1.0f - 2.0f * (t - 0.5f), -k)) + 0.5f;
    }
    return 0.0f;
}

SkyColour skyOver(const SkyColour& x, const SkyColour& y) {
    const float alpha = x.a + y.a * (1.0f - x.a);
    // Both inputs are fully clear, so there is no alpha to divide by.
    if (alpha == 0.0f) return {};
    auto channel = [&](float xc, float yc) { return (xc * x.a + yc * y.a * (1.0f - x.a)) / alpha; };
    return {channel(x.r, y.r), channel(x.g, y.g), channel(x.b, y.b), alpha};
}

bool paintProceduralSky(int width, const ProceduralSkyParams& p, std::vector<std::uint8_t>& rgba) {
    if (width < 4) return false;
    const int height = width / 2;
    rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    const SkyColour skyTop = toColour(p.skyTop), skyHorizon = toColour(p.skyHorizon);
    const SkyColour groundBottom = toColour(p.groundBottom), groundHorizon = toColour(p.groundHorizon);
    const SkyColour sun = toColour(p.sun);
    const double e = p.sunElevation * kPiDouble / 180.0, a = p.sunAzimuth * kPiDouble / 180.0;
    // Uses the same axes as the texel directions below: y is up, azimuth 0 lies towards -z and 90
    // towards -x.
    const double sx = -std::sin(a) * std::cos(e), sy = std::sin(e), sz = -std::cos(a) * std::cos(e);
    for (int j = 0; j < height; ++j) {
        const float theta = static_cast<float>(static_cast<double>(j) / (height - 1) * kPiDouble);
        for (int i = 0; i < width; ++i) {
            const float phi = static_cast<float>(static_cast<double>(i) / (width - 1) * 2.0 * kPiDouble);
            double dx = -std::sin(phi) * std::sin(theta), dy = std::cos(theta), dz = -std::cos(phi) * std::sin(theta);
            const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
            dx /= length, dy /= length, dz /= length;
            // This angle is measured from the zenith: 0 straight up, pi / 2 at the horizon. The
            // clamp keeps rounding from pushing acos out of its range.
            const double elevation = std::acos(std::clamp(dy, -1.0, 1.0));
            SkyColour colour;
            if (dy < 0) {
                const float t = skyShape(static_cast<float>((elevation - kPiDouble / 2) / (kPiDouble / 2)), p.groundExponent);
                colour = mixColour(groundHorizon, groundBottom, t);
            } else {
                const float t = skyShape(static_cast<float>(1.0 - elevation / (kPiDouble / 2)), p.skyExponent);
                colour = mixColour(skyHorizon, skyTop, t);
                const double toSun =
                    std::acos(std::clamp(sx * dx + sy * dy + sz * dz, -1.0, 1.0)) * 57.29578;
                if (toSun < p.sunSize) {
                    colour = skyOver(sun, colour);
                } else if (toSun < p.haloSize) {
                    // Here sunSize <= toSun < haloSize, so the divisor is above 0. u runs from 0
                    // at the disc's edge to 1 at the halo's rim, where plain sky is left. With the
                    // defaults, 10.9 degrees out gives 0.1, shaped to about 0.88.
                    const float u = skyShape(static_cast<float>((toSun - p.sunSize) / (p.haloSize - p.sunSize)),
                                             p.haloExponent);
                    const SkyColour lit = skyOver(sun, colour);
                    colour = mixColour(lit, colour, u);
                }
            }
            std::uint8_t* texel = &rgba[(static_cast<std::size_t>(j) * width + i) * 4];
            texel[0] = toByte(colour.r), texel[1] = toByte(colour.g), texel[2] = toByte(colour.b);
            texel[3] = toByte(colour.a);
        }
    }
    return true;
}

}  // namespace engine
