/*
 * Paints a rotary dial as a stack of vector layers and derives its tinted colours from one accent.
 * drawKnobFace first asks knobGeometry for centre, scale and radii, and knobShades for eight
 * tints, then paints from the back forwards: shadow, bezel, ridges, cap, value arc, pointer. Each
 * layer covers part of the one before it, so the order of the calls is part of the picture.
 * Nothing is kept between calls; angle, enabled and hover state arrive in KnobFaceState.
 */
#include "KnobFace.h"

#include "ExactlyEqual.h"

#include <cmath>

namespace hvui
{
namespace
{
juce::uint8 toByte (double unit)
{
    // Rounds to nearest before clamping, so a sum such as r + m that lands a hair outside 0..1
    // still gives a valid byte.
    return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (unit * 255.0));
}

// Standard HSL to RGB; hue in degrees.
juce::Colour fromHsl (double hueDegrees, double saturation, double lightness)
{
    // For hue 30, saturation 0.24 and lightness 0.5, chroma is 0.24, sector 0.5, x 0.12 and m
    // 0.38, which gives red 0.62 (byte 158) and blue 0.38 (byte 97).
    const double chroma = (1.0 - std::abs (2.0 * lightness - 1.0)) * saturation;
    const double sector = std::fmod (hueDegrees / 60.0, 6.0);
    const double x = chroma * (1.0 - std::abs (std::fmod (sector, 2.0) - 1.0));
    const double m = lightness - chroma / 2.0;

    double r = 0, g = 0, b = 0;
    if (sector < 1.0)      { r = chroma; g = x; }
    else if (sector < 2.0) { r = x; g = chroma; }
    else if (sector < 3.0) { g = chroma; b = x; }
    else if (sector < 4.0) { g = x; b = chroma; }
    else if (sector < 5.0) { r = x; b = chroma; }
    else                   { r = chroma; b = x; }

    return juce::Colour (toByte (r + m), toByte (g + m), toByte (b + m));
}

double hueDegreesOf (juce::Colour c)
{
    const double r = c.getRed(), g = c.getGreen(), b = c.getBlue();
    const double hi = juce::jmax (r, g, b), lo = juce::jmin (r, g, b), range = hi - lo;

    // Greys have no hue; returning 0 here also avoids dividing by a zero range below.
    if (range <= 0.0)
        return 0.0;

    double h;
    if (exactlyEqual (hi, r))      h = (g - b) / range;
    else if (exactlyEqual (hi, g)) h = 2.0 + (b - r) / range;
    else              h = 4.0 + (r - g) / range;

    // A red-dominant colour with more blue than green comes out negative: (255, 0, 128) gives
    // about -30 and wraps to about 330.
    h *= 60.0;
    return h < 0.0 ? h + 360.0 : h;
}

double tintSaturationOf (juce::Colour c)
{
    const double hi = juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
    const double lo = juce::jmin (c.getRed(), c.getGreen(), c.getBlue());
    // Black has no maximum to divide by, so it counts as unsaturated.
    return hi > 0.0 ? 0.4 * (hi - lo) / hi : 0.0;
}

void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float from, float to, float width,
                juce::PathStrokeType::EndCapStyle caps)
{
    juce::Path arc;
    // Angles are radians clockwise from 12 o'clock, the same convention as KnobFaceState.
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, caps));
}

void fillCircle (juce::Graphics& g, float cx, float cy, float radius)
{
    g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
}

void strokeCircle (juce::Graphics& g, float cx, float cy, float radius, float thickness)
{
    g.drawEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius, thickness);
}

juce::Colour rgbA (juce::uint32 rgb, int alphaByte)
{
    // The cast selects the byte overload of withAlpha; the float overload expects 0..1.
    return juce::Colour (rgb | 0xff000000u).withAlpha ((juce::uint8) alphaByte);
}
} // namespace

juce::Colour shade (juce::Colour accent, float lo, float lightness)
{
    // The ceiling is reached once the accent's HSB saturation is 0.6: (200, 100, 50) gives 0.4 x
    // 0.75 = 0.3, cut to 0.24. A grey accent gives 0, raised to lo, and takes hue 0, so the cap
    // turns faintly reddish. lo must not exceed 0.24.
    const double saturation = juce::jlimit ((double) lo, 0.24, tintSaturationOf (accent));
    return fromHsl (hueDegreesOf (accent), saturation, lightness);
}

std::array<juce::Colour, 8> knobShades (juce::Colour accent)
{
    return { shade (accent, 0.15f, 0.963f), shade (accent, 0.15f, 0.857f), shade (accent, 0.16f, 0.804f),
             shade (accent, 0.125f, 0.70f), shade (accent, 0.12f, 0.649f), shade (accent, 0.11f, 0.29f),
             shade (accent, 0.12f, 0.549f), shade (accent, 0.125f, 0.735f) };
}

KnobGeometry knobGeometry (juce::Rectangle<float> rotaryArea)
{
    const juce::Rectangle<float> area (rotaryArea.getX() + 2.0f, rotaryArea.getY() + 2.0f,
                                       juce::jmax (0.0f, rotaryArea.getWidth() - 4.0f),
                                       juce::jmax (0.0f, rotaryArea.getHeight() - 4.0f));
    // A 50 x 60 area shrinks to 46 x 56, so the scale is 23 / 27.5, about 0.84. From 59 px square
    // upwards it stays 1 and the face sits centred in the spare room.
    const float s = juce::jlimit (0.4f, 1.0f, juce::jmin (area.getWidth(), area.getHeight()) * 0.5f / 27.5f);
    return { area, area.getCentreX(), area.getCentreY(), s, 17.9f * s, 13.9f * s, 21.0f * s };
}

void drawKnobFace (juce::Graphics& g, juce::Rectangle<float> rotaryArea, const KnobFaceState& state,
                   juce::Colour accent)
{
    using Stroke = juce::PathStrokeType;
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    const auto geo = knobGeometry (rotaryArea);
    const float cx = geo.cx, cy = geo.cy, s = geo.scale, R = geo.bezelRadius, r = geo.capRadius;
    // With Knob's travel of 1.25 pi to 2.75 pi, a position of 0.5 gives 2 pi, straight up.
    const float theta = state.startAngle + state.sliderPos * (state.endAngle - state.startAngle);
    const auto c = knobShades (accent);

    if (state.hovered && state.enabled)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 18));
        g.fillEllipse (geo.area);
    }

    // Soft drop shadow: six stacked faint discs, the widest first.
    g.setColour (rgbA (0x17140f, 4));
    // The discs overlap, so the shadow is densest inside and fades over the outer 1.3 px (at scale
    // 1).
    for (int n = 6; n >= 1; --n)
        fillCircle (g, cx, cy + 1.7f * s, R + 0.22f * s * (float) n);

    juce::ColourGradient bezel (juce::Colour (0xffe5e2da), cx - 0.72f * R, cy - 0.72f * R,
                                juce::Colour (0xffb5b1a7), cx + 0.85f * R, cy + 0.85f * R, false);
    bezel.addColour (0.55, juce::Colour (0xffccc8be));
    g.setGradientFill (bezel);
    fillCircle (g, cx, cy, R);

    // An even count keeps light and dark ridges alternating across the point where the circle
    // closes.
    for (int i = 0; i < 56; ++i)
    {
        const float phi = twoPi * (float) i / 56.0f;
        g.setColour ((i % 2) == 0 ? rgbA (0xb0aca2, 36) : rgbA (0xedeae1, 46));
        g.drawLine (cx + 0.98f * r * std::cos (phi), cy + 0.98f * r * std::sin (phi),
                    cx + 0.99f * R * std::cos (phi), cy + 0.99f * R * std::sin (phi), 0.9f * s);
    }

    // These angles span about 186 to 341 degrees, the left side, matching the bezel gradient's
    // light from the upper left. The darker arc at 0.1 to 3.04 shades the right side.
    g.setColour (rgbA (0xf7f4eb, 102));
    strokeArc (g, cx, cy, 0.955f * R, 3.25f, 5.95f, s, Stroke::butt);

    g.setColour (rgbA (0x8e897e, 31));
    strokeCircle (g, cx, cy, 1.05f * r, 1.3f * s);

    g.setColour (rgbA (0x9a958a, 31));
    strokeArc (g, cx, cy, 1.08f * r, 0.1f, 3.04f, 1.6f * s, Stroke::butt);

    // The gradient's radius is about 2.29 r, while the cap's farthest edge lies about 1.62 r from
    // the gradient's centre, so the lower right edge shows roughly the 0.71 mark, just past c[2].
    juce::ColourGradient cap (c[0], cx - 0.4f * r, cy - 0.48f * r, c[4], cx + 1.22f * r, cy + 1.14f * r, true);
    cap.addColour (0.34, c[1]);
    cap.addColour (0.66, c[2]);
    cap.addColour (0.9, c[3]);
    g.setGradientFill (cap);
    fillCircle (g, cx, cy, r);

    juce::ColourGradient sheen (c[0].withAlpha ((juce::uint8) 46), cx - 0.4f * r, cy - 0.48f * r,
                                c[0].withAlpha ((juce::uint8) 0), cx + 0.06f * r, cy - 0.02f * r, true);
    g.setGradientFill (sheen);
    fillCircle (g, cx, cy, r);

    g.setColour (c[0].withAlpha ((juce::uint8) 66));
    strokeArc (g, cx, cy, 0.92f * r, 3.25f, 5.95f, s, Stroke::butt);

    g.setColour (c[4].withAlpha ((juce::uint8) 89));
    strokeCircle (g, cx, cy, r, 0.8f * s);

    // At the bottom of the travel the arc is skipped, since its rounded caps would otherwise leave
    // a dot.
    if (theta > state.startAngle + 0.001f)
    {
        g.setColour (state.enabled ? c[6] : c[7]);
        strokeArc (g, cx, cy, geo.arcRadius, state.startAngle, theta, 2.7f * s, Stroke::rounded);
    }

    g.setColour (state.enabled ? c[5] : juce::Colour (0xff8f8a7e));
    // Sine for x and minus cosine for y turn the clockwise-from-top angle into screen coordinates,
    // where y grows downwards. The tip at 11.4 s stays inside the cap's 13.9 s.
    g.drawLine (cx + 2.2f * s * std::sin (theta), cy - 2.2f * s * std::cos (theta),
                cx + 11.4f * s * std::sin (theta), cy - 11.4f * s * std::cos (theta), 2.6f * s);

    g.setColour (rgbA (0x9f9a8d, 84));
    strokeCircle (g, cx, cy, R, 0.7f * s);
}
} // namespace hvui
