#include "LevelMeter.h"

#include "Palette.h"

#include <cmath>

LevelMeter::LevelMeter()
    : scaleColour (vqk::ui::panelGrey),
      barColour (vqk::ui::accentBlue)
{
    setOpaque (true);
}

void LevelMeter::setLevels (float firstLevel, float secondLevel)
{
    if (firstLevel == firstLevelDb && secondLevel == secondLevelDb)
        return;

    firstLevelDb = firstLevel;
    secondLevelDb = secondLevel;
    firstProportion = juce::jmax (0.0f, (firstLevel - rangeDb) / std::abs (rangeDb));
    repaint();
}

void LevelMeter::setRangeDb (float newRangeDb)
{
    rangeDb = newRangeDb;
}

void LevelMeter::setBarColour (juce::Colour newColour)
{
    barColour = newColour;
}

void LevelMeter::setScaleColour (juce::Colour newColour)
{
    if (newColour == scaleColour)
        return;

    scaleColour = newColour;
    repaint();
}

void LevelMeter::setFromTop()
{
    fromTop = true;
    firstLevelDb = rangeDb;
}

void LevelMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto p = firstProportion;

    g.fillAll (juce::Colours::black.brighter (0.1f));

    // A level above 0 dB leaves a hanging bar with a negative height: no bar at all.
    const auto bar = fromTop ? juce::Rectangle<float> (0.0f, 0.0f, w, (1.0f - p) * h)
                             : juce::Rectangle<float> (0.0f, h - h * p, w, h * p);

    if (bar.getHeight() > 0.0f)
    {
        g.setColour (barColour);
        g.fillRect (bar);
    }

    drawScale (g, scaleStep);
}

void LevelMeter::drawScale (juce::Graphics& g, float step)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (scaleColour);
    g.setFont (g.getCurrentFont().withHeight (11.0f));

    // The ticks count down from the top edge; none at either edge. Both advance by addition,
    // so the rows are those of repeated single-precision steps.
    const auto pixelStep = h / std::abs (rangeDb) * step;
    auto y = pixelStep;
    auto tickDb = step;

    while (y < h)
    {
        g.drawText ("- " + juce::String (tickDb) + " -",
                    juce::Rectangle<float> (0.0f, (float) ((int) y - 7), w, 15.0f),
                    juce::Justification::centred, true);

        tickDb += step;
        y += pixelStep;
    }
}
