#pragma once

#include <juce_graphics/juce_graphics.h>

namespace hvui
{
// The kit's fixed paper-and-ink colours. The accent here is the brand colour the editor hands to
// the look-and-feel; kit drawing code reads the accent from the look-and-feel, not from here.
struct Palette
{
    static inline const juce::Colour paper { 0xfff2eee2 };
    static inline const juce::Colour ink { 0xff23211e };
    static inline const juce::Colour inkSoft { 0xff3d3a35 };
    static inline const juce::Colour muted { 0xffcfcbc2 };
    static inline const juce::Colour rule { 0x8023211e }; // ink at half strength: section rules and separators
    static inline const juce::Colour accent { 0xff2e4a62 };
};
} // namespace hvui
