#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace hvui
{
// An opaque colour with the accent's hue, HSL saturation clamp(0.4 x the accent's HSB saturation,
// lo, 0.24) and HSL lightness L. Keeps the knob cap faintly tinted by whatever accent is in use.
juce::Colour shade (juce::Colour accent, float lo, float lightness);

// The knob's eight shades c0..c7 for an accent: cap gradient c0..c4, pointer c5, value arc c6
// (enabled) and c7 (disabled).
std::array<juce::Colour, 8> knobShades (juce::Colour accent);

struct KnobFaceState
{
    float sliderPos = 0.0f;      // proportion of the travel, 0..1
    float startAngle = 0.0f;     // radians clockwise from 12 o'clock
    float endAngle = 0.0f;
    bool enabled = true;
    bool hovered = false;        // mouse over or dragging (only drawn when enabled)
};

// Geometry of the knob face for a rotary area; the face scales with the smaller side, between
// 0.4 and 1.0 of its design size.
struct KnobGeometry
{
    juce::Rectangle<float> area;
    float cx, cy, scale, bezelRadius, capRadius, arcRadius;
};

KnobGeometry knobGeometry (juce::Rectangle<float> rotaryArea);

// Draws the whole dial (no text) into the rotary area the slider hands to its look-and-feel.
void drawKnobFace (juce::Graphics& g, juce::Rectangle<float> rotaryArea, const KnobFaceState& state,
                   juce::Colour accent);
} // namespace hvui
