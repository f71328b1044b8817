/*
 * Gives the host tests one shared loader and a load function that picks the bundle by format;
 * paths and the URI come from build definitions.
 */
#pragma once

// The built Brimsolta bundles, loaded through the framework's hosting.

#include "HostedPluginLoader.h"

#include <gtest/gtest.h>

namespace brimsolta_bundles
{
    // Built on the first call and kept until the process exits, so it outlives the instances that
    // tests hold in local variables.
    inline HostedPluginLoader& loader()
    {
        static HostedPluginLoader instance;
        return instance;
    }

    inline const juce::File vst3Bundle { BRIMSOLTA_VST3_BUNDLE };
    inline const juce::File lv2Bundle { BRIMSOLTA_LV2_BUNDLE };
    inline const juce::String lv2Uri { BRIMSOLTA_LV2_URI };

    enum class Format { lv2, vst3 };

    inline std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::String error;
        auto instance = format == Format::lv2 ? loader().loadLv2 (lv2Bundle, lv2Uri, sampleRate, blockSize, error)
                                              : loader().loadVst3 (vst3Bundle, sampleRate, blockSize, error);
        // Records the failure but still returns null, so callers have to check before they use the
        // instance.
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }
}
