#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** Broken and hostile state blocks for a processor's setStateInformation, made from one valid
    block of that processor (the framework's binary XML block: magic "VC2!", a 32-bit length,
    the XML text and a zero byte).

    The cases: empty and truncated blocks; a magic with a missing, zero, oversized or huge
    length; binary garbage with and without the magic; bytes of the valid block flipped at
    random; and XML that parses: a foreign root tag, every hostile value (see hostileValues)
    in every parameter at once and in one parameter at a time, parameters without an id or a
    value, unknown and repeated ids, nested and over-long elements, a root without children
    and text that is not XML. The same seed gives the same cases.

    A fuzz test feeds every case to setStateInformation of one processor in turn and checks
    that what follows stays defined: parameters inside their ranges, output finite.
*/
namespace stateFuzz
{
    struct Case
    {
        juce::String what;
        juce::MemoryBlock data;
    };

    std::vector<Case> makeCases (const juce::MemoryBlock& validState, juce::int64 seed = 1, int numRandom = 40);

    /** Values that are not finite numbers, or not numbers at all, and numbers far outside any
        parameter's range, as a stored file could hold them. */
    const juce::StringArray& hostileValues();

    /** The valid block's XML with the "value" attribute of the child element whose "id" is
        `id` replaced by `value`, as a state block. Empty when the block does not parse or
        has no such child. */
    juce::MemoryBlock withValue (const juce::MemoryBlock& validState, const juce::String& id, const juce::String& value);

    /** Empty when every parameter's value is a finite number inside its range (its normalised
        value, its raw value and the value that the normalised one stands for); otherwise which
        parameter is not, and its values. */
    juce::String parametersOutOfRange (juce::AudioProcessorValueTreeState& parameters);
}
