#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vqk::testing
{
    /** Counts the repaints that a component asks for, through a cached image that every
        repaint() invalidates. That image paints nothing: let the counter go before taking a
        snapshot. */
    class RepaintCounter
    {
    public:
        explicit RepaintCounter (juce::Component& watched)
            : component (watched)
        {
            auto owned = std::make_unique<Cache>();
            cache = owned.get();
            component.setCachedComponentImage (owned.release());

            // Installing the image repaints once.
            cache->repaints = 0;
        }

        ~RepaintCounter()
        {
            component.setCachedComponentImage (nullptr);
        }

        int count() const noexcept { return cache->repaints; }

    private:
        struct Cache  : juce::CachedComponentImage
        {
            void paint (juce::Graphics&) override {}
            bool invalidateAll() override { ++repaints; return true; }
            bool invalidate (const juce::Rectangle<int>&) override { ++repaints; return true; }
            void releaseResources() override {}

            int repaints = 0;
        };

        juce::Component& component;
        Cache* cache = nullptr;

        JUCE_DECLARE_NON_COPYABLE (RepaintCounter)
    };
}
