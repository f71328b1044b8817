/*
 * Sends one reused buffer through a processor block after block and tallies the bad samples in its
 * output.
 */
#include "BlockRunner.h"

SampleCensus runBlocks (juce::AudioProcessor& processor, int numChannels, int blockSize, int numBlocks,
                        const BlockFiller& fill)
{
    SampleCensus census;
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (int index = 0; index < numBlocks; ++index)
    {
        // The buffer still holds the previous block's output here, so fill has to overwrite it.
        fill (block, index);
        midi.clear();
        processor.processBlock (block, midi);
        census.add (block, blockSize);
    }

    return census;
}
