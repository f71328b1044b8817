#pragma once

#include "SampleCensus.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** Fills a block of the given shape with the block's index. */
using BlockFiller = std::function<void (juce::AudioBuffer<float>& block, int blockIndex)>;

/** Runs numBlocks blocks of numChannels × blockSize samples through an already prepared
    processor, as a host's audio callback would, and counts what comes out. */
SampleCensus runBlocks (juce::AudioProcessor& processor, int numChannels, int blockSize, int numBlocks,
                        const BlockFiller& fill);
