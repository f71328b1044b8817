#include "HalvenorAudioProcessor.h"

juce::AudioProcessorEditor* HalvenorAudioProcessor::createEditor()
{
    return nullptr;
}

bool HalvenorAudioProcessor::hasEditor() const
{
    return false;
}
