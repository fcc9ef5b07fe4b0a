#include "TopBar.h"

#include "ColourRole.h"
#include "Fonts.h"
#include "LitState.h"
#include "LookAndFeel.h"
#include "Palette.h"

namespace hvui
{
TopBar::TopBar()
{
    for (auto* slotButton : { &aButton, &bButton })
    {
        setRole (*slotButton, "ink");
        // The lit slot is set only through setSelectedSlot.
        slotButton->setClickingTogglesState (false);
        // Checkable for screen readers, which then say which slot is lit.
        slotButton->setToggleable (true);
        addAndMakeVisible (slotButton);
    }

    aButton.setTitle ("Setting A");
    bButton.setTitle ("Setting B");
    copyButton.setTitle ("Copy setting");

    aButton.setTooltip ("Recall the A setting");
    bButton.setTooltip ("Recall the B setting");
    copyButton.setTooltip ("Copy the selected setting to the other slot");
    detailButton.setTooltip ("Show or hide the detailed controls");

    addAndMakeVisible (copyButton);
    addAndMakeVisible (detailButton);
}

void TopBar::setStatus (const juce::String& text, bool highlighted)
{
    if (text == statusText && highlighted == statusHighlighted)
        return;

    statusText = text;
    statusHighlighted = highlighted;
    repaint();
}

void TopBar::setSelectedSlot (int slot)
{
    setLit (aButton, slot == 0);
    setLit (bButton, slot == 1);
}

void TopBar::resized()
{
    const int W = getWidth(), H = getHeight();

    // Every piece takes what it can from the remaining width, so when space runs short the
    // pieces placed last (DETAIL, the right slot, the status) shrink first.
    int remaining = W;
    const auto take = [&remaining] (int wanted) {
        const auto got = juce::jmin (remaining, wanted);
        remaining -= got;
        return got;
    };

    int x = 0;
    if (leftSlot != nullptr)
    {
        const auto l = take (230);
        const auto arrow = leftSlotPrevious != nullptr && leftSlotNext != nullptr ? juce::jmin (leftSlotArrowWidth, l / 6) : 0;
        if (arrow > 0)
        {
            // The next arrow overlaps the previous one by a pixel, as B overlaps A.
            leftSlotNext->setBounds (l - arrow, 0, arrow, H);
            leftSlotPrevious->setBounds (l - 2 * arrow + 1, 0, arrow, H);
            leftSlot->setBounds (0, 0, l - 2 * arrow + 1 - leftSlotArrowGap, H);
        }
        else
        {
            leftSlot->setBounds (0, 0, l, H);
        }
        x = l;
    }

    const auto g1 = take (10);
    const auto a = take (34);
    aButton.setBounds (x + g1, 0, a, H);
    const auto aRight = x + g1 + a;

    // B overlaps A by one pixel so the shared edge is a single hairline.
    const auto b = take (34);
    bButton.setBounds (aRight - 1, 0, b, H);

    const auto g2 = take (6);
    const auto c = take (58);
    copyButton.setBounds (aRight + b + g2, 0, c, H);
    auto copyRight = aRight + b + g2 + c;

    // The optional tool button sits right after COPY; the status keeps to its right.
    if (toolSlot != nullptr)
    {
        const auto gap = take (6);
        const auto t = take (toolSlotWidth);
        toolSlot->setBounds (copyRight + gap, 0, t, H);
        copyRight += gap + t;
    }

    const auto d = take (92);
    detailButton.setBounds (W - d, 0, d, H);

    take (8);
    if (rightSlot != nullptr)
    {
        const auto before = remaining;
        const auto s = take (86);
        rightSlot->setBounds (copyRight + before - s, 0, s, H);
    }

    statusArea = { copyRight + 12, 0, juce::jmax (0, remaining - 24), juce::jmax (0, H) };
}

void TopBar::paint (juce::Graphics& g)
{
    if (statusText.isEmpty())
        return;

    const auto font = textFont (11.5f, statusHighlighted, 0.1f);
    g.setFont (font);

    if (! statusHighlighted)
    {
        g.setColour (Palette::inkSoft);
        g.drawText (statusText, statusArea, juce::Justification::centredRight, true);
        return;
    }

    // The badge grows leftwards from the status area's right edge and may leave the area, but
    // never under the tool slot: there its text is squeezed to the room that is left.
    const auto area = statusArea.toFloat();
    auto width = textWidth (font, statusText) + 20.0f;
    const auto textFits = toolSlot == nullptr || area.getRight() - width >= (float) toolSlot->getRight() + 4.0f;
    if (! textFits)
        width = juce::jmax (0.0f, area.getRight() - ((float) toolSlot->getRight() + 4.0f));
    const juce::Rectangle<float> badge (area.getRight() - width, area.getY(), width, area.getHeight());

    if (auto* kit = kitLookAndFeel (*this))
    {
        g.setColour (kit->getAccentColour());
        g.fillRect (badge);
        g.setColour (kit->getAccentTextColour());
    }

    if (textFits)
        g.drawText (statusText, badge, juce::Justification::centred, false);
    else
        g.drawFittedText (statusText, badge.reduced (10.0f, 0.0f).toNearestInt(), juce::Justification::centred, 1, 0.7f);
}
} // namespace hvui
