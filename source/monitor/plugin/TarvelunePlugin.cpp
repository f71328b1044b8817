/*
 * Creates a new processor on each call for JUCE's plugin wrapper, which owns it.
 */
#include "HalvenorAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HalvenorAudioProcessor();
}
