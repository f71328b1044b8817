/*
 * Gives the host a new editor tied to this processor and its parameter tree.
 */
#include "BrimsoltaAudioProcessor.h"
#include "BrimsoltaAudioProcessorEditor.h"

juce::AudioProcessorEditor* BrimsoltaAudioProcessor::createEditor()
{
    return new BrimsoltaAudioProcessorEditor (*this, parameters);
}

bool BrimsoltaAudioProcessor::hasEditor() const
{
    return true;
}
