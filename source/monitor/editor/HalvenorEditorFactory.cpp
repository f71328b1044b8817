/*
 * Creates the editor for the host, handing over ownership of the object.
 */
#include "HalvenorAudioProcessorEditor.h"

juce::AudioProcessorEditor* HalvenorAudioProcessor::createEditor()
{
    return new HalvenorAudioProcessorEditor (*this, parameters);
}

bool HalvenorAudioProcessor::hasEditor() const
{
    return true;
}
