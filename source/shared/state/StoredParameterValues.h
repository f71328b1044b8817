#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** What a stored state may hold for a parameter, made safe before the parameter tree takes it.

    The tree reads a parameter's stored "value" as a number without a check: the text "nan"
    becomes a NaN that the parameter passes on as its normalised value (the host then shows
    and saves NaN), and text that is no number at all becomes 0.
*/
namespace storedParameterValues
{
    /** In `state`, a tree read from a stored block for `parameters.replaceState`, makes the
        "value" of every child whose "id" names one of the parameters a finite number inside
        that parameter's range: a finite number is limited to the range; anything else (not a
        number, an infinity, text with other characters) gives the parameter's current value,
        or its default when the current value is not finite itself. */
    void makeUsable (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters);

    /** The stored value as a finite number: a number (or a text of one, with nothing but
        white space around it) that is finite. False otherwise. */
    bool readFiniteNumber (const juce::var& value, double& number);
}
