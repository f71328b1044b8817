#include "OrderDisplay.h"

#include "EmbeddedUiData.h"

namespace
{
    juce::Image fadedBadgePicture()
    {
        auto picture = vqk::ui::loadOrderBadgePicture();

        if (picture.isValid())
            picture.multiplyAllAlphas (0.8f);

        return picture;
    }

    juce::Font badgeFontOn (const juce::Typeface::Ptr& typeface)
    {
        return typeface != nullptr ? juce::Font (typeface).withHeight (25.0f) : juce::Font (25.0f);
    }
}

OrderDisplay::OrderDisplay()
    : badgeImage (fadedBadgePicture()),
      badgeFont (badgeFontOn (vqk::ui::createDisplayTypeface (vqk::ui::DisplayFace::bold)))
{
}

void OrderDisplay::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();

    if (badgeImage.isValid())
        g.drawImage (badgeImage, area, juce::RectanglePlacement::stretchToFit);

    // Wider text is clipped by the component, never shortened.
    g.setFont (badgeFont);
    g.setColour (juce::Colours::white);
    g.drawText (juce::String (order), area, juce::Justification::centred, false);
}
