/*
 * Paints a bordered panel with one centred line of text, using its own look and feel object for
 * the background colour.
 */
#include "PleaseWaitComponent.h"

#include "Palette.h"

PleaseWaitComponent::PleaseWaitComponent()
{
    setLookAndFeel (&lookAndFeel);
}

PleaseWaitComponent::~PleaseWaitComponent()
{
    // The member is destroyed before the Component base class, so the base must stop referring to
    // it first.
    setLookAndFeel (nullptr);
}

void PleaseWaitComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    g.setColour (vqk::ui::panelGrey);
    g.fillRoundedRectangle (bounds, 4.0f);

    g.setColour (vqk::ui::accentBlue);
    g.drawRoundedRectangle (bounds, 4.0f, 4.0f);

    g.setFont (g.getCurrentFont().withHeight (16.0f));
    g.drawText (message, bounds, juce::Justification::centred, true);
}
