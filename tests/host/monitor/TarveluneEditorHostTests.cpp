// Opens the built Tarvelune.vst3's editor in a window, as a host would.

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "HostedEditorWindow.h"
#include "HostedPluginLoader.h"

// Sets up the display before anything is loaded and skips the test without one, then prepares the
// plug-in, hands it to the shared window check with the size 375 by 200, and releases it after
// that check returns.
TEST (TarveluneEditorHost, OpensItsEditorAtItsSizeAndClosesItAgain)
{
    if (! vqk::testing::prepareDisplayForHostedEditors())
        GTEST_SKIP() << "no X display: run under xvfb-run";

    HostedPluginLoader loader;
    juce::String error;
    auto plugin = loader.loadVst3 (juce::File (TARVELUNE_VST3_PATH), 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (48000.0, 512);

    vqk::testing::expectEditorOpensAndCloses (*plugin, { 375, 200 }, 3);

    plugin->releaseResources();
}
