#include "KitTestSupport.h"

#include <optional>
#include <vector>

using namespace kittest;
using hvui::Palette;

namespace
{
// What one pixel column (or row, for vertical meters) of the bar area shows.
enum Shows
{
    bar,
    empty,
    inkLine
};

struct Probe
{
    int along;    // x for horizontal meters, y for vertical ones
    Shows shows;
};

struct MeterCase
{
    const char* name;
    int orientation;
    float minimum, maximum;
    std::optional<float> value;    // none: a new meter
    std::vector<Probe> probes;

    friend void PrintTo (const MeterCase& c, std::ostream* os) { *os << c.name; }
};

class MeterFill : public ::testing::TestWithParam<MeterCase>
{
};

// A 105 x 14 horizontal meter has its bar area at x 2.1..102.9 (iw 100.8), so a zero line at the
// centre covers exactly pixel 52; a vertical one of 14 x 104 has its bar area at y 2.1..101.9.
TEST_P (MeterFill, BarCoversTheExpectedStretch)
{
    const auto& c = GetParam();
    EditorLookAndFeel laf;
    hvui::BarMeter meter (c.orientation, c.minimum, c.maximum);
    meter.setLookAndFeel (&laf);
    meter.setSize (c.orientation == 0 ? 14 : 105, c.orientation == 0 ? 104 : 14);
    if (c.value)
        meter.value = *c.value;

    const auto image = render (meter);
    saveForReview (image, juce::String ("meter-") + c.name);

    for (const auto& probe : c.probes)
    {
        const auto x = c.orientation == 0 ? 7 : probe.along;
        const auto y = c.orientation == 0 ? probe.along : 7;
        const auto expected = probe.shows == bar ? Palette::accent : probe.shows == empty ? Palette::paper : Palette::ink;
        EXPECT_TRUE (pixelIs (image, x, y, expected)) << "at " << probe.along;
    }

    meter.setLookAndFeel (nullptr);
}

INSTANTIATE_TEST_SUITE_P (
    Kit, MeterFill,
    ::testing::Values (
        MeterCase { "newAscendingIsEmpty", 1, 0.0f, 100.0f, std::nullopt, { { 4, empty }, { 50, empty }, { 99, empty } } },
        MeterCase { "newDescendingIsFull", 1, 0.0f, -12.0f, std::nullopt, { { 4, bar }, { 50, bar }, { 99, bar } } },
        MeterCase { "horizontalHalf", 1, 0.0f, 100.0f, 50.0f, { { 4, bar }, { 50, bar }, { 53, empty }, { 99, empty } } },
        MeterCase { "verticalGrowsUp", 0, 0.0f, 100.0f, 25.0f, { { 99, bar }, { 78, bar }, { 75, empty }, { 10, empty } } },
        // Zero at the left edge; -3 of 0..-12 fills the left quarter (to x 27.3).
        MeterCase { "bipolarGuard", 2, 0.0f, -12.0f, -3.0f, { { 5, bar }, { 25, bar }, { 28, empty }, { 60, empty } } },
        MeterCase { "bipolarClampsAboveZero", 2, 0.0f, -12.0f, 2.0f, { { 5, empty }, { 50, empty } } },
        // Zero in the middle (x 52): -6 fills the quarter point to the centre, +6 the centre to three quarters.
        MeterCase { "bipolarNegative", 2, -12.0f, 12.0f, -6.0f, { { 25, empty }, { 28, bar }, { 50, bar }, { 52, inkLine }, { 54, empty } } },
        MeterCase { "bipolarPositive", 2, -12.0f, 12.0f, 6.0f, { { 50, empty }, { 52, inkLine }, { 54, bar }, { 75, bar }, { 78, empty } } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (KitBarMeter, BarColourFallsBackFromOwnColourToAccentToInk)
{
    EditorLookAndFeel kit;
    juce::LookAndFeel_V4 other;

    struct Case
    {
        juce::LookAndFeel* laf;
        juce::Colour own;
        juce::Colour expected;
    };
    const Case cases[] = {
        { &kit, {}, Palette::accent },
        { &other, {}, Palette::ink },
        { &other, Palette::accent, Palette::accent },
        { &kit, juce::Colour (0xff8a2be2), juce::Colour (0xff8a2be2) },
    };

    for (const auto& c : cases)
    {
        hvui::BarMeter meter (1, 0.0f, 100.0f);
        meter.setLookAndFeel (c.laf);
        meter.setSize (104, 14);
        meter.value = 100.0f;
        meter.colour = c.own;
        EXPECT_TRUE (pixelIs (render (meter), 50, 7, c.expected));
        meter.setLookAndFeel (nullptr);
    }
}

TEST (KitBarMeter, FrameMarkerAndTinyMeters)
{
    EditorLookAndFeel laf;
    hvui::BarMeter meter (1, 0.0f, 100.0f);
    meter.setLookAndFeel (&laf);
    meter.setSize (104, 14);
    meter.value = 20.0f;
    meter.showMarker = true;
    meter.markerValue = 50.0f;

    // Marker at x 51.0..53.0, running past the frame to both edges.
    const auto image = render (meter);
    EXPECT_TRUE (pixelIs (image, 1, 7, Palette::ink)) << "frame";
    EXPECT_TRUE (pixelIs (image, 52, 0, Palette::ink));
    EXPECT_TRUE (pixelIs (image, 52, 7, Palette::ink));
    EXPECT_TRUE (pixelIs (image, 52, 13, Palette::ink));
    EXPECT_TRUE (pixelIs (image, 40, 7, Palette::paper));

    // Four pixels wide: no inner width, only the frame shows, full or not.
    hvui::BarMeter thin (0, 0.0f, 100.0f);
    thin.setLookAndFeel (&laf);
    thin.setSize (4, 60);
    thin.value = 100.0f;
    const auto thinImage = render (thin);
    EXPECT_EQ (countNear (thinImage, { 0, 0, 4, 60 }, Palette::accent, 40), 0);

    meter.setLookAndFeel (nullptr);
    thin.setLookAndFeel (nullptr);
}
} // namespace
