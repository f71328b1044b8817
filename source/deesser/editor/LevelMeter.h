#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A vertical bar meter with a scale of texts every 6 dB drawn over the bar.

    The top edge is 0 dB and the bottom edge rangeDb. The bar rises from the bottom, or hangs
    from the top after setFromTop(), so that a gain meter grows with the gain reduction. The
    meter knows nothing of where its levels come from: its owner hands them over in dB.
*/
class LevelMeter  : public juce::Component
{
public:
    LevelMeter();

    /** The first level is drawn as the bar; the second only takes part in the change test.
        Repaints, and recomputes the bar with the present range, only when either changed
        (a NaN always counts as a change). */
    void setLevels (float firstLevelDb, float secondLevelDb);

    /** Takes effect at the next setLevels: the bar keeps its height until then. */
    void setRangeDb (float newRangeDb);

    void setBarColour (juce::Colour newColour);
    void setScaleColour (juce::Colour newColour);

    /** Hangs the bar from the top. Until the next setLevels the bar stays as it was, which
        for a new meter is a full bar. */
    void setFromTop();

    void paint (juce::Graphics&) override;

private:
    void drawScale (juce::Graphics&, float step);

    juce::Colour scaleColour;
    juce::Colour barColour;
    float scaleStep = 6.0f;
    float firstLevelDb = -60.0f;
    float secondLevelDb = -60.0f;
    float rangeDb = -60.0f;

    /** Height of the bar as a fraction of the meter's height; not capped at 1. */
    float firstProportion = 0.0f;
    bool fromTop = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
