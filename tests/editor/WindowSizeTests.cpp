// The window's size: the user's scale in both views, the host's display scale, the fit to a
// screen, what is remembered, and the settings file behind the default for new windows.

#include "EditorTestSupport.h"
#include "WindowScale.h"

#include <cmath>
#include <iomanip>

#if JUCE_LINUX || JUCE_MAC
 #include <sys/stat.h>
#endif

namespace
{
using juce::Rectangle;

using editortest::HostFrame;

void collectVisible (juce::Component& parent, std::vector<juce::Component*>& into)
{
    for (auto* child : parent.getChildren())
        if (child->isVisible())
        {
            into.push_back (child);
            collectVisible (*child, into);
        }
}

struct WindowSize
{
    float scale;
    int compactWidth, compactHeight, detailWidth, detailHeight;
};

// The host window at every listed size: the designed size times the scale, rounded up.
const WindowSize windowSizes[] {
    { 0.75f, 969, 342, 990, 635 },     { 0.9f, 1163, 411, 1188, 762 },    { 1.0f, 1292, 456, 1320, 846 },
    { 1.25f, 1615, 570, 1650, 1058 },  { 1.5f, 1938, 684, 1980, 1269 },   { 1.75f, 2261, 798, 2310, 1481 },
    { 2.0f, 2584, 912, 2640, 1692 },
};
} // namespace

TEST_F (EditorFixture, WindowHasTheListedSizesInBothViewsAndKeepsTheScaleAcrossThem)
{
    auto& e = open (false);
    HostFrame frame (e);

    for (const auto& row : windowSizes)
    {
        e.chooseScale (row.scale);
        for (const bool expanded : { false, true })
        {
            e.setExpanded (expanded);
            SCOPED_TRACE (windowscale::percentText (row.scale) + (expanded ? " detail" : " compact"));
            EXPECT_EQ (frame.window().getWidth(), expanded ? row.detailWidth : row.compactWidth);
            EXPECT_EQ (frame.window().getHeight(), expanded ? row.detailHeight : row.compactHeight);
            // Laid out and painted at the designed size whatever the scale.
            EXPECT_EQ (e.getWidth(), expanded ? 1320 : 1292);
            EXPECT_EQ (e.getHeight(), expanded ? 846 : 456);
            EXPECT_FLOAT_EQ (e.chosenScale(), row.scale);
            EXPECT_FLOAT_EQ (e.shownScale(), row.scale);

            // A host that sets its frame to the size asked for gets the same window back, unrounded.
            frame.takeSizeBackFromHost();
            EXPECT_EQ (e.getWidth(), expanded ? 1320 : 1292);
            EXPECT_EQ (e.getHeight(), expanded ? 846 : 456);
        }
    }
}

TEST_F (EditorFixture, EveryChildIsItsDesignedPlaceTimesTheScale)
{
    publishLayout (OutputLayout::surround7_1_4);
    for (const bool expanded : { false, true })
    {
        auto& e = open (expanded);
        tickEditor();
        if (expanded)
            e.selectZone (1);
        HostFrame frame (e);
        e.chooseScale (1.0f);

        std::vector<juce::Component*> children;
        collectVisible (e, children);
        ASSERT_GT (children.size(), expanded ? 60u : 30u);
        std::vector<Rectangle<float>> designed;
        for (auto* c : children)
            designed.push_back (frame.shown (*c));

        // The listed sizes and one a corner drag could leave.
        std::vector<float> scales (windowscale::steps.begin(), windowscale::steps.end());
        scales.push_back (1.137f);
        for (const auto scale : scales)
        {
            e.chooseScale (scale);
            for (size_t i = 0; i < children.size(); ++i)
            {
                const auto shown = frame.shown (*children[i]);
                const auto expected = designed[i] * scale;
                const auto offBy = juce::jmax (std::abs (shown.getX() - expected.getX()),
                                               std::abs (shown.getY() - expected.getY()),
                                               std::abs (shown.getRight() - expected.getRight()),
                                               std::abs (shown.getBottom() - expected.getBottom()));
                EXPECT_LE (offBy, 1.0f) << typeid (*children[i]).name() << " at " << scale << ": "
                                        << shown.toString() << " vs " << expected.toString();
            }
        }
    }
}

TEST_F (EditorFixture, HostDisplayScaleMultipliesTheUsersAndIsNotSaved)
{
    auto& e = open (true);
    HostFrame frame (e);
    e.chooseScale (1.25f);

    // What the framework's VST3 wrapper does when the host reports a content scale of 1.5.
    e.setScaleFactor (1.5f);
    EXPECT_EQ (frame.window(), Rectangle<int> (0, 0, 2475, 1587)); // 1320 x 846 times 1.875
    EXPECT_FLOAT_EQ (e.hostScale(), 1.5f);
    EXPECT_FLOAT_EQ (e.chosenScale(), 1.25f);
    EXPECT_FLOAT_EQ (*processor.uiScale, 1.25f);

    // The user's pick under a host scale: the host's factor stays on top of it.
    e.chooseScale (0.75f);
    EXPECT_EQ (frame.window(), Rectangle<int> (0, 0, 1485, 952));

    for (const float nonsense : { 0.0f, -2.0f, std::nanf ("") })
    {
        e.setScaleFactor (nonsense);
        EXPECT_FLOAT_EQ (e.hostScale(), 1.0f) << nonsense;
    }
    EXPECT_EQ (frame.window(), Rectangle<int> (0, 0, 990, 635));
}

// A 1366 x 768 laptop whose taskbar leaves 1366 x 728.
TEST_F (EditorFixture, WindowShrinksToFitTheScreenUnlessTheUserAskedForItsSize)
{
    const Rectangle<int> laptop (0, 0, 1366, 728);
    auto& e = open (false);
    HostFrame frame (e);

    // Compact at 100 % fits; the detail view does not and is shown smaller, its chosen size kept.
    e.fitToArea (laptop);
    EXPECT_FLOAT_EQ (e.shownScale(), 1.0f);
    e.setExpanded (true);
    e.fitToArea (laptop);
    EXPECT_NEAR (e.shownScale(), 728.0f / 846.0f, 1.0e-4f);
    EXPECT_LE (frame.window().getHeight(), 728);
    EXPECT_FLOAT_EQ (e.chosenScale(), 1.0f);

    // Back in compact the chosen size returns.
    e.setExpanded (false);
    e.fitToArea (laptop);
    EXPECT_FLOAT_EQ (e.shownScale(), 1.0f);

    // A size the user picks is shown as asked, even beyond the screen...
    e.chooseScale (1.5f);
    e.fitToArea (laptop);
    EXPECT_FLOAT_EQ (e.shownScale(), 1.5f);
    // ...until something else changes the window: here the host reports a display scale of 2 on
    // a 2560 x 1440 screen, where the 3876 x 1368 window is too wide.
    e.setScaleFactor (2.0f);
    e.fitToArea ({ 0, 0, 2560, 1400 });
    EXPECT_NEAR (e.shownScale(), 1.5f * 2560.0f / 3876.0f, 1.0e-3f);
    EXPECT_LE (frame.window().getWidth(), 2560);
    EXPECT_FLOAT_EQ (e.chosenScale(), 1.5f);

    // However small the screen, the window stays usable.
    e.fitToArea ({ 0, 0, 300, 200 });
    EXPECT_FLOAT_EQ (e.shownScale(), windowscale::smallestFitted);
}

// The real screen of the test display (1280 x 1024 under xvfb): a detail window reopened at 200 %
// is fitted once the host has put it on the screen.
TEST_F (EditorFixture, WindowOpenedOnAScreenFitsIt)
{
    processor.uiScale = 2.0f;
    auto& e = open (true);
    HostFrame frame (e);
    frame.setSize (2640, 1692);
    frame.putOnScreen();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (e.getScreenBounds());
    ASSERT_NE (display, nullptr);
    EXPECT_LT (e.shownScale(), 2.0f);
    EXPECT_LE (e.getScreenBounds().getWidth(), display->userArea.getWidth());
    EXPECT_LE (e.getScreenBounds().getHeight(), display->userArea.getHeight());
    EXPECT_FLOAT_EQ (e.chosenScale(), 2.0f);
}

TEST_F (EditorFixture, CornerDragScalesContinuouslyAndSnapsNearTheListedSteps)
{
    auto& e = open (false);
    HostFrame frame (e);
    auto& grip = e.resizeGrip;
    EXPECT_EQ (grip.getBounds(), Rectangle<int> (1276, 440, 16, 16));

    // Factors as the grip measures them on the screen, from a 100 % window.
    const std::pair<float, float> drags[] {
        { 1.137f, 1.137f }, { 1.01f, 1.0f }, { 1.23f, 1.25f }, { 0.5f, 0.75f }, { 3.0f, 2.0f }, { 1.4f, 1.4f },
    };
    grip.onDragStart();
    for (const auto& [factor, scale] : drags)
    {
        grip.onDrag (factor);
        EXPECT_NEAR (e.shownScale(), scale, 1.0e-5f) << factor;
    }
    // Remembered only when the drag ends.
    EXPECT_FALSE (scaleSettings.getFile().existsAsFile());
    grip.onDragEnd();
    EXPECT_NEAR (*processor.uiScale, 1.4f, 1.0e-5f);
    EXPECT_NEAR (windowscale::readDefaultScale (scaleSettings.getFile()), 1.4f, 1.0e-5f);

    // A drag measured on the screen follows the corner along the window's diagonal.
    const Rectangle<float> window (0, 0, 1292, 456);
    EXPECT_FLOAT_EQ (hvui::ResizeGrip::factorFor ({ 0, 0 }, window), 1.0f);
    EXPECT_NEAR (hvui::ResizeGrip::factorFor ({ 129.2f, 45.6f }, window), 1.1f, 1.0e-5f);
    EXPECT_NEAR (hvui::ResizeGrip::factorFor ({ -323, -114 }, window), 0.75f, 1.0e-5f);
    EXPECT_FLOAT_EQ (hvui::ResizeGrip::factorFor ({ -5000, -5000 }, window), 0.0f);
}

// The host's frame, handed on as the framework's wrapper does: its size becomes the chosen scale,
// with the whole window inside the frame in its designed aspect, 75 to 200 % times the host's
// scale. The limits the wrapper checks a host's proposal against say the same.
TEST_F (EditorFixture, HostFrameSizeBecomesTheChosenScaleAspectKeptWithinTheLimits)
{
    struct Case
    {
        const char* what;
        float hostScale;
        bool expanded;
        int frameWidth, frameHeight;
        float scale;
    };
    const Case cases[] {
        { "150 %", 1.0f, false, 1938, 684, 1.5f },
        { "too wide: the height decides", 1.0f, false, 1938, 600, 600.0f / 456.0f },
        { "too tall: the width decides", 1.0f, true, 1400, 1200, 1400.0f / 1320.0f },
        { "beyond 200 %", 1.0f, false, 4000, 2000, 2.0f },
        { "below 75 %", 1.0f, false, 400, 200, 0.75f },
        { "150 % on a host scale of 1.5", 1.5f, false, 2907, 1026, 1.5f },
        { "75 % on a host scale of 1.5", 1.5f, true, 1485, 952, 0.75f },
        { "below 75 % on a host scale of 2", 2.0f, false, 1292, 456, 0.75f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        {
            auto& e = open (c.expanded);
            e.setScaleFactor (c.hostScale);
            HostFrame frame (e);
            frame.hostSetsSize (c.frameWidth, c.frameHeight);

            EXPECT_NEAR (e.chosenScale(), c.scale, 1.0e-4f);
            EXPECT_NEAR (e.shownScale(), c.scale, 1.0e-4f);
            EXPECT_NEAR (*processor.uiScale, c.scale, 1.0e-4f);
            const auto designed = e.designedSize();
            EXPECT_EQ (juce::Point<int> (e.getWidth(), e.getHeight()), designed);

            // Drawn uniformly scaled; inside the frame and filling one side where the frame is
            // within the limits.
            const auto window = frame.window();
            const auto factor = c.hostScale * c.scale;
            EXPECT_NEAR (window.getWidth(), designed.x * factor, 1.0f);
            EXPECT_NEAR (window.getHeight(), designed.y * factor, 1.0f);
            if (c.scale > windowscale::smallest && c.scale < windowscale::largest)
            {
                EXPECT_LE (window.getWidth(), c.frameWidth);
                EXPECT_LE (window.getHeight(), c.frameHeight);
                EXPECT_TRUE (window.getWidth() >= c.frameWidth - 1 || window.getHeight() >= c.frameHeight - 1)
                    << window.toString();
            }

            // The limits, measured in the frame's pixels.
            const auto* limits = e.getConstrainer();
            ASSERT_NE (limits, nullptr);
            EXPECT_TRUE (e.isResizable());
            const auto toFrame = c.hostScale * e.shownScale();
            EXPECT_NEAR (limits->getMinimumWidth() * toFrame, designed.x * windowscale::smallest * c.hostScale, toFrame);
            EXPECT_NEAR (limits->getMinimumHeight() * toFrame, designed.y * windowscale::smallest * c.hostScale, toFrame);
            EXPECT_NEAR (limits->getMaximumWidth() * toFrame, designed.x * windowscale::largest * c.hostScale, toFrame);
            EXPECT_NEAR (limits->getMaximumHeight() * toFrame, designed.y * windowscale::largest * c.hostScale, toFrame);
            EXPECT_DOUBLE_EQ (limits->getFixedAspectRatio(), (double) designed.x / (double) designed.y);
        }
        // Closed straight after the host's last step: the default for new windows is kept all the same.
        editor.reset();
        EXPECT_NEAR (windowscale::readDefaultScale (scaleSettings.getFile()), c.scale, 1.0e-4f);
    }
}

// The default for new windows is written once the host's frame has stood still, not at every
// step of its drag; the project has every step.
TEST_F (EditorFixture, HostFrameDragIsRememberedOnceTheFrameSettles)
{
    auto& e = open (false);
    HostFrame frame (e);
    // Widths in the window's aspect, 1292 : 456 = 17 : 6, so the heights are whole.
    for (const int width : { 1343, 1462, 1581, 1683 })
    {
        frame.hostSetsSize (width, width * 6 / 17);
        EXPECT_NEAR (*processor.uiScale, (float) width / 1292.0f, 2.0e-3f);
    }
    EXPECT_FALSE (scaleSettings.getFile().existsAsFile());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
    EXPECT_NEAR (windowscale::readDefaultScale (scaleSettings.getFile()), 1683.0f / 1292.0f, 2.0e-3f);

    // A frame the host hands back at the size asked for changes nothing, rounding and all.
    const auto chosen = e.chosenScale();
    frame.takeSizeBackFromHost();
    EXPECT_FLOAT_EQ (e.chosenScale(), chosen);
}

TEST_F (EditorFixture, SizeButtonSitsAfterCopyAndTheOtherPiecesStayPut)
{
    auto& e = open (false);
    EXPECT_EQ (e.sizeButton.getParentComponent(), &e.topBar);
    EXPECT_EQ (e.sizeButton.getButtonText(), "SIZE");
    EXPECT_EQ (e.sizeButton.getBounds(), Rectangle<int> (378, 0, 48, 32));
    EXPECT_EQ (e.topBar.copyButton.getBounds(), Rectangle<int> (314, 0, 58, 32));
    EXPECT_EQ (e.bypassToggle.getBounds(), Rectangle<int> (818, 0, 86, 32));
    EXPECT_EQ (e.topBar.statusArea, Rectangle<int> (438, 0, 368, 32));

    // The longest status sits in the room between SIZE and BYPASS, never under SIZE.
    set ("binauralPreview", 1.0f);
    tickEditor();
    const auto image = editortest::render (e);
    EXPECT_LT (editortest::distance (image.getPixelAt (262 + 426 + 2, 20), hvui::Palette::paper), 8);
    EXPECT_LT (editortest::distance (image.getPixelAt (262 + 806 - 6, 20), hvui::Palette::accent), 8);

    const juce::StringArray expected { "75 %", "90 %", "100 %", "125 %", "150 %", "175 %", "200 %" };
    for (size_t i = 0; i < windowscale::steps.size(); ++i)
        EXPECT_EQ (windowscale::percentText (windowscale::steps[i]), expected[(int) i]);
}

TEST_F (EditorFixture, NewWindowTakesTheProjectsSizeElseTheMachinesDefault)
{
    ASSERT_TRUE (windowscale::writeDefaultScale (scaleSettings.getFile(), 1.25f));

    // A new instance: the machine's default, which then belongs to the project.
    EXPECT_FALSE (processor.uiScale.has_value());
    EXPECT_FLOAT_EQ (open (false).chosenScale(), 1.25f);
    EXPECT_FLOAT_EQ (*processor.uiScale, 1.25f);

    // A project's own size wins; a restored older project has 1 (100 %).
    const std::pair<float, float> cases[] { { 1.0f, 1.0f }, { 1.75f, 1.75f }, { 7.0f, 2.0f }, { 0.1f, 0.75f } };
    for (const auto& [saved, shown] : cases)
    {
        processor.uiScale = saved;
        EXPECT_FLOAT_EQ (open (false).chosenScale(), shown) << saved;
    }
}

TEST (WindowScaleSettings, AnyFaultInTheFileMeansTheDesignedSize)
{
    const auto folder = juce::File::createTempFile ("window-scale-tests");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Halvorn").getChildFile ("window-scale.txt");

    EXPECT_FLOAT_EQ (windowscale::readDefaultScale (file), 1.0f) << "missing";

    // Written into a folder that does not exist yet, read back exactly.
    ASSERT_TRUE (windowscale::writeDefaultScale (file, 1.75f));
    EXPECT_FLOAT_EQ (windowscale::readDefaultScale (file), 1.75f);
    ASSERT_TRUE (windowscale::writeDefaultScale (file, 1.137f));
    EXPECT_EQ (windowscale::readDefaultScale (file), 1.137f);
    // A dragged scale is any float: it needs more than six digits to come back as it was.
    for (const float dragged : { 1.3333334f, 0.76543212f, 1.9999999f, std::nextafter (1.25f, 2.0f) })
    {
        ASSERT_TRUE (windowscale::writeDefaultScale (file, dragged));
        EXPECT_EQ (windowscale::readDefaultScale (file), dragged) << std::setprecision (9) << dragged;
    }

    const std::pair<const char*, float> texts[] {
        { "1.25", 1.25f },   { " 0.9\n", 0.9f },  { "2", 2.0f },       { "0.75", 0.75f },  { "garbage", 1.0f },
        { "", 1.0f },        { "1,25", 1.0f },    { "1.25x", 1.0f },   { "2.01", 1.0f },   { "0.5", 1.0f },
        { "-1.5", 1.0f },    { "nan", 1.0f },     { "inf", 1.0f },     { "1e308", 1.0f },  { "1.5 1.5", 1.0f },
    };
    for (const auto& [text, scale] : texts)
    {
        ASSERT_TRUE (file.replaceWithText (text));
        EXPECT_FLOAT_EQ (windowscale::readDefaultScale (file), scale) << '"' << text << '"';
    }

    // Hostile files: too large, not UTF-8, a folder in its place, a device behind a link.
    ASSERT_TRUE (file.replaceWithText ("1.5" + juce::String::repeatedString (" ", 100000)));
    EXPECT_FLOAT_EQ (windowscale::readDefaultScale (file), 1.0f) << "oversized";
    const unsigned char notUtf8[] { '1', '.', '5', 0xff, 0xfe };
    ASSERT_TRUE (file.replaceWithData (notUtf8, sizeof (notUtf8)));
    EXPECT_FLOAT_EQ (windowscale::readDefaultScale (file), 1.0f) << "not UTF-8";
    ASSERT_TRUE (file.deleteFile() && file.createDirectory());
    EXPECT_FLOAT_EQ (windowscale::readDefaultScale (file), 1.0f) << "a folder";
    ASSERT_TRUE (file.deleteRecursively());
    if (juce::File ("/dev/zero").exists())
    {
        ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file, true));
        EXPECT_FLOAT_EQ (windowscale::readDefaultScale (file), 1.0f) << "a device";
        ASSERT_TRUE (file.deleteFile());
    }
   #if JUCE_LINUX || JUCE_MAC
    // A pipe nobody writes to: opening it to read would wait for ever.
    ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FLOAT_EQ (windowscale::readDefaultScale (file), 1.0f) << "a pipe";
   #endif

    EXPECT_TRUE (folder.deleteRecursively());
}
