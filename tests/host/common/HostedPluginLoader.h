#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Loads plug-in bundles through the framework's VST 3 and LV2 hosting, as a host would.

    Keep the loader alive for as long as any instance it created: the formats own the
    plug-in modules and the LV2 world.

    LV2 plug-ins are found by URI in every bundle that the LV2 world knows, and the world
    also scans the user's and the system's LV2 folders. So that an installed copy cannot
    stand in for the bundle under test, the loader points HOME at an empty temporary
    folder before its LV2 world is created; create the loader before anything else in the
    process reads the home folder.
*/
class HostedPluginLoader
{
public:
    HostedPluginLoader();
    ~HostedPluginLoader();

    /** Loads the first plug-in of a .vst3 bundle; null and an error text on failure. */
    std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const juce::File& bundle, double sampleRate,
                                                         int blockSize, juce::String& error);

    /** Loads the plug-in with the given URI from an .lv2 bundle; null and an error text on failure. */
    std::unique_ptr<juce::AudioPluginInstance> loadLv2 (const juce::File& bundle, const juce::String& uri,
                                                        double sampleRate, int blockSize, juce::String& error);

private:
    std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format,
                                                            const juce::String& fileOrIdentifier,
                                                            double sampleRate, int blockSize,
                                                            juce::String& error);

    juce::TemporaryFile isolatedHome;
    juce::AudioPluginFormatManager formatManager;
    juce::VST3PluginFormat* vst3Format = nullptr;
    juce::LV2PluginFormat* lv2Format = nullptr;
};
