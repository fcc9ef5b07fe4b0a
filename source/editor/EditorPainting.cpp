/*
 * Builds and draws the text, headings and rules that the editor paints itself. The const builders
 * turn the current view, the selected zone and the compact or expanded mode into lists of text,
 * area, colour and font, and paint then draws those lists over the background. Nothing is cached,
 * so a change shows at the next repaint. Positions are pixels counted from a left edge at 262;
 * widths come partly from contentWidth(), and the footer hangs from the bottom edge.
 */
#include "PluginEditor.h"

#include "PluginProcessor.h"

namespace
{
using hvui::Palette;

// These two bytes are the UTF-8 form of the middle dot. CharPointer_UTF8 makes JUCE decode them as
// one character, where the plain char constructor expects ASCII.
const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));

constexpr auto left = juce::Justification::centredLeft;
constexpr auto right = juce::Justification::centredRight;

// The kit's caption style: upper-cased regular text with wide kerning.
PaintedText caption (const juce::String& text, juce::Rectangle<float> area, juce::Justification j, float height)
{
    return { text.toUpperCase(), area, j, Palette::inkSoft, hvui::textFont (height, false, 0.14f) };
}
} // namespace

// The zone and its speakers in the layout; a zone the layout lacks is titled as in 7.1.4.
juce::String HalvornOrielVaultEditor::zoneTitle (OutputLayout layout, int zone)
{
    auto names = zoneSpeakerNames (layout, zone);
    // An empty list means the layout has no such zone.
    if (names.isEmpty())
        names = zoneSpeakerNames (OutputLayout::surround7_1_4, zone);
    // Double spaces set the zone name apart from its speakers, which have single spaces around
    // their dots.
    return juce::String (zoneDisplayNames[juce::jlimit (0, numZones - 1, zone)]) + "  " + dot + "  "
           + names.joinIntoString (" " + dot + " ");
}

// Measuring and drawing share this font; a different one in either place would put the rule at the
// wrong distance from the text.
juce::Font SectionHeading::font()
{
    return hvui::textFont (13.0f, true, 0.18f);
}

juce::Rectangle<float> SectionHeading::textArea() const
{
    // Measured in upper case, as it is drawn, since the widths differ. The result is not limited
    // to the heading's area, so a long text can run past its right edge.
    const auto tw = hvui::textWidth (font(), text.toUpperCase());
    return { area.getX(), area.getY(), juce::jmax (0.0f, tw + 2.0f), area.getHeight() };
}

juce::Rectangle<float> SectionHeading::ruleArea() const
{
    // The rule fills what the text leaves, after a 12 pixel gap. A heading at 262, 448 wide, with
    // 100 pixels of text gets a rule from 374 to 710. When nothing is left the empty rectangle
    // tells drawSectionHeading to draw none.
    const auto ruleStart = area.getX() + hvui::textWidth (font(), text.toUpperCase()) + 12.0f;
    if (area.getRight() <= ruleStart)
        return {};

    return { ruleStart, area.getY() + area.getHeight() / 2.0f, area.getRight() - ruleStart, 1.0f };
}

void HalvornOrielVaultEditor::drawSectionHeading (juce::Graphics& g, const SectionHeading& heading)
{
    g.setFont (SectionHeading::font());
    g.setColour (Palette::ink);
    g.drawText (heading.text.toUpperCase(), heading.textArea(), left, false);

    g.setColour (Palette::rule);
    const auto rule = heading.ruleArea();
    if (! rule.isEmpty())
        g.fillRect (rule);
}

std::vector<SectionHeading> HalvornOrielVaultEditor::sectionHeadings() const
{
    const auto cw = (float) contentWidth();
    // R is the right edge of the content. Headings that reach it take their width from it, and cw
    // - 470 below is the same thing for a left edge at 732: 262 + cw - 732.
    const auto R = 262.0f + cw;

    const auto wetLeft = (float) wetContributionLeft();
    std::vector<SectionHeading> headings {
        { "Space", { 262.0f, 66.0f, (float) spaceRowWidth(), 16.0f } },
        { "Zone wet contribution", { wetLeft, 66.0f, R - wetLeft, 16.0f } },
        { "Zone detail", { 262.0f, 226.0f, 448.0f, 16.0f } },
        { "Binaural clarity guard", { 732.0f, 226.0f, cw - 470.0f, 16.0f } },
    };

    // These sit below the compact content, so they exist only in expanded mode. The zone title is
    // rebuilt from the live layout and selection on each call.
    if (expanded)
    {
        headings.push_back ({ "Zone  " + dot + "  " + zoneTitle (view.layoutCode, selectedZone), { 262.0f, 352.0f, 812.0f, 16.0f } });
        headings.push_back ({ "Room", { 1082.0f, 352.0f, R - 1082.0f, 16.0f } });
        headings.push_back ({ "Ducker", { 262.0f, 528.0f, 340.0f, 16.0f } });
        headings.push_back ({ "Clarity guard", { 642.0f, 528.0f, 432.0f, 16.0f } });
        headings.push_back ({ hasLfeChannel (view.layoutCode) ? "LFE" : "LFE  " + dot + "  not applicable",
                              { 262.0f, 716.0f, 240.0f, 16.0f } });
    }

    return headings;
}

std::vector<PaintedText> HalvornOrielVaultEditor::paintedTexts() const
{
    const auto H = (float) getHeight();
    const auto cw = (float) contentWidth();
    const auto R = 262.0f + cw;
    const auto present = [this] (int zone) { return isZonePresent (view.layoutCode, zone); };

    std::vector<PaintedText> texts;

    const auto captionLeft = (float) wetContributionLeft(), barLeft = (float) wetBarLeft(), barWidth = (float) wetBarWidth();
    for (int i = 0; i < numZones; ++i)
    {
        // Rows are 32 pixels apart, so the third starts at 160. The speaker line ends at y0 + 27,
        // which leaves 5 pixels before the next row.
        const auto y0 = 96.0f + 32.0f * (float) i;
        const bool isPresent = present (i);
        texts.push_back ({ juce::String (zoneDisplayNames[i]).toUpperCase(), { captionLeft, y0 + 2.0f, 126.0f, 20.0f }, left,
                           isPresent ? Palette::ink : Palette::muted, hvui::textFont (10.5f, false, 0.14f) });
        // The row's speakers in this bed, under its bar, where even the six tops of 9.1.6 fit.
        if (isPresent)
            texts.push_back ({ zoneSpeakerNames (view.layoutCode, i).joinIntoString (dot).toUpperCase(),
                               { barLeft, y0 + 13.0f, barWidth, 14.0f }, left, Palette::inkSoft,
                               hvui::textFont (9.5f, false, 0.14f) });
        // A zone the layout lacks keeps its percentage, in a softer ink, but gets no speaker line.
        texts.push_back ({ wetPercentText (view.zoneWetPercent[(size_t) i]), { R - 50.0f, y0, 50.0f, 22.0f }, right,
                           isPresent ? Palette::ink : Palette::inkSoft, hvui::displayFont (12.5f, false, 0.0f) });
    }

    texts.push_back (caption ("direct / reverberant  " + dot + "  500 Hz - 2 kHz", { 732.0f, 331.0f, 340.0f, 15.0f },
                              left, 11.0f));

    // Compact mode has no guard state line, so the meter's caption carries the live reduction.
    const juce::Rectangle<float> guardLine (882.0f, 303.0f, 150.0f, 14.0f);
    // In expanded mode the caption stays fixed, because the guard state line further down shows
    // the reduction.
    if (view.guardEngaged && ! expanded)
        texts.push_back ({ oneDecimal (view.guardGainDb) + " dB duck", guardLine, left, Palette::accent,
                           hvui::textFont (10.5f, true, 0.1f) });
    else
        texts.push_back (caption ("guard GR", guardLine, left, 10.5f));

    texts.push_back (caption ("Select a zone to open its detail", { 262.0f, 331.0f, 460.0f, 15.0f }, left, 11.0f));

    if (expanded)
    {
        // The selected zone can be one the layout lacks, since selectZone accepts every zone
        // index; the hint then explains the disabled controls.
        texts.push_back (caption (present (selectedZone)
                                      ? "ER and Late level set this zone's wet share; Zone Link moves pre-delay and decay together."
                                      : "This host layout has no such channels - the controls are disabled.",
                                  { 262.0f, 499.0f, 812.0f, 16.0f }, right, 11.0f));
        texts.push_back (caption ("C80 below the threshold ducks the 200-800 Hz band of Surround and Height",
                                  { 642.0f, 555.0f, 620.0f, 16.0f }, left, 11.0f));

        const juce::Rectangle<float> guardState (642.0f, 730.0f, 300.0f, 16.0f);
        // The gain is shown as view holds it, while the guard meter is limited to -12..0 dB, so at
        // -14 dB the text and the meter differ.
        if (view.guardEngaged)
            texts.push_back ({ "GUARD ENGAGED  " + oneDecimal (view.guardGainDb) + " dB", guardState, left,
                               Palette::accent, hvui::displayFont (12.0f, false, 0.0f) });
        else
            texts.push_back ({ "GUARD IDLE", guardState, left, Palette::inkSoft, hvui::displayFont (12.0f, false, 0.0f) });

        texts.push_back (caption ("ducker follows the dry input and only lifts the late tail",
                                  { 262.0f, 693.0f, 380.0f, 15.0f }, left, 10.5f));
    }

    // Six pixels below the footer rule that paint draws at H - 62; move the two together.
    const auto yf = H - 56.0f;
    // The rate is held in Hz: 44100 becomes 44.1 kHz.
    auto status = juce::String (layoutName (view.layoutCode)) + "  " + dot + "  " + juce::String (view.channelCount)
                  + " ch  " + dot + "  " + oneDecimal (view.sampleRate / 1000.0) + " kHz";
    if (view.binauralActive)
        status << "  " << dot << "  binaural preview: L/R only";

    texts.push_back (caption (status, { 262.0f, yf - 1.0f, 0.5f * cw, 20.0f }, left, 11.0f));
    // This area overlaps the status area: with cw at 1000 the status spans 262 to 762 and the hint
    // 682 to 1182. Opposite justification keeps them apart only while both texts are short enough.
    texts.push_back (caption ("Shift+drag fine " + dot + " click value to type " + dot + " double-click default",
                              { 262.0f + 0.42f * cw, yf - 1.0f, 0.5f * cw, 20.0f }, right, 10.5f));
    texts.push_back ({ "HALVORN", { 262.0f + cw - 84.0f, yf, 84.0f, 18.0f }, right, Palette::ink,
                       hvui::displayFont (12.0f, true, 0.11f) });

    return texts;
}

void HalvornOrielVaultEditor::paint (juce::Graphics& g)
{
    const auto cw = (float) contentWidth();

    // The fill covers the whole component, so it has to come before everything else drawn here.
    g.fillAll (Palette::paper);

    g.setColour (Palette::ink);
    g.fillRect (juce::Rectangle<float> (262.0f, 62.0f, cw, 1.5f));
    if (expanded)
        g.fillRect (juce::Rectangle<float> (262.0f, 346.0f, cw, 1.0f));
    g.fillRect (juce::Rectangle<float> (262.0f, (float) getHeight() - 62.0f, cw, 1.0f));

    for (const auto& heading : sectionHeadings())
        drawSectionHeading (g, heading);

    // Drawn in list order, so a later entry lands on top where areas overlap. The final false
    // means text too long for its area gets no ellipsis.
    for (const auto& text : paintedTexts())
    {
        g.setColour (text.colour);
        g.setFont (text.font);
        g.drawText (text.text, text.area, text.justification, false);
    }
}
