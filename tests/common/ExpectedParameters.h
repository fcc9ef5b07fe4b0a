/*
 * Holds a table of expected parameter values, one row per parameter, which tests can compare with
 * what the plug-in reports. A row's position is part of the expectation, so a parameter added,
 * removed or moved in the plug-in needs the same change here. The zone groups differ in length:
 * front, rear and height have six rows each, while surround has eight because its pre-delay is
 * split into left, right and link. Offsets therefore cannot be carried from one zone to another.
 */
#pragma once

// The plug-in's parameters as a host must see them: layout order, ID, name, default in
// display units (choices as index, switches as 0/1) and the text of that default.
struct ParameterRow
{
    // The plain string ID; a VST3 host sees a hash of it instead, which
    // hostedplugin::hostParameterId computes from this text.
    const char* id;
    // The name can differ from what the ID suggests: "frontDecay" is shown as "Front Reverb Time"
    // and "outputTrim" as "Output".
    const char* name;
    // Not normalised to 0..1: the ducker threshold stands here as -34, and the LFE choice as index
    // 0, whose text is "Mute".
    float defaultValue;
    // Includes the unit and the exact number of decimals, which vary by parameter: 35 reads "35.0
    // %" for Dry/Wet, but 30 reads "30 %" for ER Crossfeed.
    const char* defaultText;
};

// Every parameter in layout order with its name, default and default text.
inline const ParameterRow expectedParameters[] = {
    { "preset", "Preset", 0, "Classic Concert Hall" },
    { "masterPreDelay", "Master Pre-Delay", 18, "18.0 ms" },
    { "masterReverbTime", "Master Reverb Time", 2.4f, "2.40 s" },
    { "zoneLink", "Zone Link", 1, "On" },
    { "dryWet", "Dry/Wet", 35, "35.0 %" },
    { "roomSize", "Room Size", 1, "1.00" },
    { "erCrossfeed", "ER Crossfeed", 30, "30 %" },
    { "lateCrossfeed", "Late Crossfeed", 40, "40 %" },
    { "outputTrim", "Output", 0, "0.0 dB" },
    { "duckerOn", "Ducker", 1, "On" },
    { "duckerThreshold", "Ducker Threshold", -34, "-34.0 dB" },
    { "duckerDepth", "Ducker Depth", 6, "6.0 dB" },
    { "duckerRelease", "Ducker Release", 300, "300 ms" },
    { "lfeMode", "LFE", 0, "Mute" },
    { "binauralPreview", "Binaural Preview", 0, "Off" },
    { "clarityGuard", "Clarity Guard", 0, "Off" },
    { "clarityThreshold", "Clarity Threshold", 4, "4.0 dB C80" },
    { "clarityDuck", "Clarity Duck", 6, "6.0 dB" },
    { "bypass", "Bypass", 0, "Off" },
    { "frontEr", "Front ER Level", -2, "-2.0 dB" },
    { "frontLate", "Front Late Level", -4, "-4.0 dB" },
    { "frontPreDelay", "Front Pre-Delay", 18, "18.0 ms" },
    { "frontDecay", "Front Reverb Time", 2.4f, "2.40 s" },
    { "frontLowCut", "Front Low-Cut", 40, "40 Hz" },
    { "frontHighCut", "Front High-Cut", 14000, "14000 Hz" },
    { "surroundEr", "Surround ER Level", -4, "-4.0 dB" },
    { "surroundLate", "Surround Late Level", -1, "-1.0 dB" },
    { "surroundPreDelayL", "Surround Pre-Delay L", 22, "22.0 ms" },
    { "surroundPreDelayR", "Surround Pre-Delay R", 29, "29.0 ms" },
    { "surroundPreDelayLink", "Surround Pre-Delay L/R Link", 0, "Off" },
    { "surroundDecay", "Surround Reverb Time", 3, "3.00 s" },
    { "surroundLowCut", "Surround Low-Cut", 100, "100 Hz" },
    { "surroundHighCut", "Surround High-Cut", 2000, "2000 Hz" },
    { "rearEr", "Rear ER Level", -5, "-5.0 dB" },
    { "rearLate", "Rear Late Level", -2, "-2.0 dB" },
    { "rearPreDelay", "Rear Pre-Delay", 32, "32.0 ms" },
    { "rearDecay", "Rear Reverb Time", 3.4f, "3.40 s" },
    { "rearLowCut", "Rear Low-Cut", 100, "100 Hz" },
    { "rearHighCut", "Rear High-Cut", 2000, "2000 Hz" },
    { "heightEr", "Height ER Level", -5, "-5.0 dB" },
    { "heightLate", "Height Late Level", -15, "-15.0 dB" },
    { "heightPreDelay", "Height Pre-Delay", 24, "24.0 ms" },
    { "heightDecay", "Height Reverb Time", 3, "3.00 s" },
    { "heightLowCut", "Height Low-Cut", 200, "200 Hz" },
    { "heightHighCut", "Height High-Cut", 5000, "5000 Hz" },
    { "spread", "Spread", 100, "100 %" },
    { "diffusion", "Diffusion", 100, "100 %" },
};
