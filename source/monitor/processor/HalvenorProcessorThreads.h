#pragma once

// The helper threads of HalvenorAudioProcessor, shared by its source files.

#include "HalvenorAudioProcessor.h"

//==============================================================================
class HalvenorAudioProcessor::FilterSetLoader  : public juce::Thread
{
public:
    explicit FilterSetLoader (HalvenorAudioProcessor& p)
        : juce::Thread ("FilterSetLoader"), processor (p)
    {
        startThread (juce::Thread::Priority::low);
    }

    ~FilterSetLoader() override
    {
        stopThread (-1);
        delete processor.pendingSet.exchange (nullptr);
        processor.channelConvolutions.releaseRetired();
    }

    void run() override
    {
        std::uint64_t lastPublished = ~(std::uint64_t) 0;

        while (! threadShouldExit())
        {
            processor.channelConvolutions.releaseRetired();

            const auto wanted = processor.wantedFilterSetTag();

            // Nothing to load before the first prepareToPlay, or while the wanted set is
            // installed or waits for the audio thread.
            const auto needed = wanted.sampleRate >= 0
                             && wanted.pack() != processor.installedTag()
                             && (processor.pendingSet.load() == nullptr || lastPublished != wanted.pack());

            // Null only when memory ran out: tried again after the pause.
            if (needed)
            {
                if (auto set = processor.readWantedFilterSet())
                {
                    // Only a set that is still wanted, and that prepareToPlay has not
                    // installed meanwhile, goes to the audio thread; an older one that it has
                    // not taken yet is replaced.
                    if (set->tag == processor.wantedFilterSetTag() && set->tag.pack() != processor.installedTag())
                    {
                        // Whether the chosen set was found shows at once, also while the
                        // host calls no processBlock (a stopped transport): its record goes
                        // before it.
                        processor.pendingRecord = set->record (processor.installedRecord.load());
                        lastPublished = set->tag.pack();
                        delete processor.pendingSet.exchange (set.release());
                    }

                    continue;
                }
            }

            // Order changes come from the audio thread, which does not signal: look again
            // every few milliseconds.
            wait (20);
        }
    }

private:
    HalvenorAudioProcessor& processor;
};
