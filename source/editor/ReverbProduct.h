#pragma once

#include "Product.h"

// This plug-in's brand record: accent fill, paper foreground, "Oriel" / "Vault" and the decay icon.
// Builds a fresh, independent record on every call.
hvui::Product reverbProduct();

// A dot on a time axis followed by seven bars of decreasing height: a decaying reverb tail.
void drawDecayIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
