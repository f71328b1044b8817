#include "BrimsoltaAudioProcessor.h"

// The framework's format wrappers create each plug-in instance through this function.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrimsoltaAudioProcessor();
}
