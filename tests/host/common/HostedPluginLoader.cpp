/*
 * Registers the two formats in the constructor, then turns a bundle path or URI into a running
 * instance. Both load methods check that the bundle is there and end in instantiate, which asks
 * the format for descriptions and creates the first one. Failures come back as null with the
 * reason in error.
 */
#include "HostedPluginLoader.h"

#include <cstdlib>

HostedPluginLoader::HostedPluginLoader()
{
    // TemporaryFile only picks an unused name, so the folder has to be made here.
    isolatedHome.getFile().createDirectory();
    ::setenv ("HOME", isolatedHome.getFile().getFullPathName().toRawUTF8(), 1);

    // The format manager takes ownership of both formats; the members are plain pointers for
    // calling them directly.
    vst3Format = new juce::VST3PluginFormat();
    formatManager.addFormat (vst3Format);

    lv2Format = new juce::LV2PluginFormat();
    formatManager.addFormat (lv2Format);
}

HostedPluginLoader::~HostedPluginLoader()
{
    // Removes the folder with its contents, which deleting it as a single file would not do.
    isolatedHome.getFile().deleteRecursively();
}

std::unique_ptr<juce::AudioPluginInstance> HostedPluginLoader::loadVst3 (const juce::File& bundle, double sampleRate,
                                                                         int blockSize, juce::String& error)
{
    if (! bundle.exists())
    {
        error = "No such bundle: " + bundle.getFullPathName();
        return {};
    }

    return instantiate (*vst3Format, bundle.getFullPathName(), sampleRate, blockSize, error);
}

std::unique_ptr<juce::AudioPluginInstance> HostedPluginLoader::loadLv2 (const juce::File& bundle, const juce::String& uri,
                                                                        double sampleRate, int blockSize, juce::String& error)
{
    if (! bundle.isDirectory())
    {
        error = "No such bundle: " + bundle.getFullPathName();
        return {};
    }

    // Called for its effect on the LV2 world, not for its result: the search path is the folder
    // that holds the bundle, so /a/x.lv2 is found through /a, and the URI can then be looked up.
    lv2Format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
    return instantiate (*lv2Format, uri, sampleRate, blockSize, error);
}

std::unique_ptr<juce::AudioPluginInstance> HostedPluginLoader::instantiate (juce::AudioPluginFormat& format,
                                                                            const juce::String& fileOrIdentifier,
                                                                            double sampleRate, int blockSize,
                                                                            juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, fileOrIdentifier);

    if (descriptions.isEmpty())
    {
        error = "No plug-in found in " + fileOrIdentifier;
        return {};
    }

    return formatManager.createPluginInstance (*descriptions[0], sampleRate, blockSize, error);
}
