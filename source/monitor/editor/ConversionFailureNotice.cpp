/*
 * Shows a conversion failure as a framed panel with a headline, a reason and an OK button. show()
 * stores the texts and makes the panel visible; paint() then measures both texts before it places
 * them, and OK only hides the panel, so the same object serves the next failure.
 */
#include "ConversionFailureNotice.h"

#include "Palette.h"

namespace
{
    constexpr int margin = 10;
    constexpr int buttonWidth = 60, buttonHeight = 22;
    constexpr float fontHeight = 14.0f;
}

ConversionFailureNotice::ConversionFailureNotice()
{
    addAndMakeVisible (okButton);
    okButton.onClick = [this] { setVisible (false); };
}

void ConversionFailureNotice::show (const juce::String& fileName, const juce::String& why)
{
    headline = "Could not convert " + fileName + ".";
    reason = why;
    setVisible (true);
    repaint();
}

void ConversionFailureNotice::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (vqk::ui::panelGrey);
    g.fillRoundedRectangle (bounds, 4.0f);

    g.setColour (juce::Colours::red);
    g.drawRoundedRectangle (bounds.reduced (1.0f), 4.0f, 2.0f);

    // The file's name gets two lines at most (a long one is squeezed, then shortened), so
    // that the reason always shows in full below it; both together are centred.
    const auto area = getLocalBounds().reduced (margin).withTrimmedBottom (buttonHeight + margin / 2).toFloat();
    const auto gap = 4.0f;

    juce::GlyphArrangement headlineGlyphs, reasonGlyphs;
    // Laid out from y = 0, so that the bottom of the bounding box is the text's height; the real
    // position is added when drawing.
    headlineGlyphs.addFittedText (juce::Font (fontHeight, juce::Font::bold), headline, area.getX(), 0.0f,
                                  area.getWidth(), 2.4f * fontHeight, juce::Justification::centredTop, 2, 0.8f);
    const auto headlineHeight = headlineGlyphs.getBoundingBox (0, -1, true).getBottom();

    reasonGlyphs.addFittedText (juce::Font (fontHeight), reason, area.getX(), 0.0f, area.getWidth(),
                                juce::jmax (0.0f, area.getHeight() - headlineHeight - gap),
                                juce::Justification::centredTop, 4, 0.9f);
    const auto reasonHeight = reasonGlyphs.getBoundingBox (0, -1, true).getBottom();

    // With an area 100 high, a headline of 34, the gap of 4 and a reason of 42, the text starts 10
    // below the area's top. The lower limit of 0 keeps tall text from starting above the area.
    const auto top = area.getY() + juce::jmax (0.0f, (area.getHeight() - headlineHeight - gap - reasonHeight) / 2.0f);

    g.setColour (juce::Colours::red.withMultipliedSaturation (0.6f).brighter (0.3f));
    headlineGlyphs.draw (g, juce::AffineTransform::translation (0.0f, top));

    g.setColour (vqk::ui::textGrey);
    reasonGlyphs.draw (g, juce::AffineTransform::translation (0.0f, top + headlineHeight + gap));
}

void ConversionFailureNotice::resized()
{
    // The centre lies 21 px above the panel's bottom, so the button spans 32 to 10 px above it.
    // The text area ends at 37 px, which leaves 5 px between them.
    okButton.setBounds (juce::Rectangle<int> (buttonWidth, buttonHeight)
                            .withCentre ({ getWidth() / 2, getHeight() - margin - buttonHeight / 2 }));
}
