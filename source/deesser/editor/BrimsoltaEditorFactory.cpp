#include "BrimsoltaAudioProcessor.h"

juce::AudioProcessorEditor* BrimsoltaAudioProcessor::createEditor()
{
    return nullptr;
}

bool BrimsoltaAudioProcessor::hasEditor() const
{
    return false;
}
