// Opens the built Tarvelune.vst3's editor in a window, as a host would. Needs an X display
// (the Release tests run under Xvfb).

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "HostedPluginLoader.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace juce
{
// The framework's own message-loop step (its modal loops are compiled out here).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
// Xlib's default handler ends the process on any error, and the framework's windows cause
// a few harmless ones under Xvfb (a bad atom in property requests, even for a plain
// window). A standalone application gets the framework's handler, which ignores them; a
// console program does not.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

void dispatchPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
} // namespace

TEST (TarveluneEditorHost, OpensItsEditorAtItsSizeAndClosesItAgain)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";

    XSetErrorHandler (ignoreXError);

    HostedPluginLoader loader;
    juce::String error;
    auto plugin = loader.loadVst3 (juce::File (TARVELUNE_VST3_PATH), 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (48000.0, 512);

    ASSERT_TRUE (plugin->hasEditor());

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));

        std::unique_ptr<juce::AudioProcessorEditor> window (plugin->createEditorIfNeeded());
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (plugin->getActiveEditor(), window.get());
        EXPECT_EQ (window->getWidth(), 375);
        EXPECT_EQ (window->getHeight(), 200);

        window->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window->setVisible (true);
        dispatchPendingMessages();

        ASSERT_NE (window->getPeer(), nullptr);
        EXPECT_EQ (window->getWidth(), 375);
        EXPECT_EQ (window->getHeight(), 200);

        window = nullptr;
        dispatchPendingMessages();
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    }

    plugin->releaseResources();
}
