#include "HostedPluginLoader.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace
{
    HostedPluginLoader& loader()
    {
        static HostedPluginLoader instance;
        return instance;
    }

    const juce::File vst3Bundle { BRIMSOLTA_VST3_BUNDLE };
    const juce::File lv2Bundle { BRIMSOLTA_LV2_BUNDLE };
    const juce::String lv2Uri { BRIMSOLTA_LV2_URI };

    // Xlib's own handler ends the process at the first error, and in a program that is not a
    // framework application nobody installs another. The framework's embedding of plug-in
    // windows causes a few: it asks a display without a window manager for the manager's
    // atoms, and the two sides of the embedding query windows that the other has just
    // destroyed while an editor closes. None of them concerns the editor.
    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }

    bool haveDisplay()
    {
        if (auto* display = XOpenDisplay (nullptr))
        {
            XCloseDisplay (display);
            return true;
        }

        return false;
    }

    /** Runs the host's message loop for a while, which delivers the embedding and resizing
        messages and the editor's timer; longer (at most a second) until the window has the
        editor's size. */
    void letTheWindowSettle (juce::Component& window)
    {
        for (int round = 0; round < 100 && window.getLocalBounds() != juce::Rectangle<int> (350, 410); ++round)
        {
            vqk::testing::dispatchPendingMessages();
            juce::Thread::sleep (10);
        }

        for (int round = 0; round < 10; ++round)
        {
            vqk::testing::dispatchPendingMessages();
            juce::Thread::sleep (10);
        }
    }

    /** Opens the editor in a window on the desktop, as a host shows it, and closes it again;
        twice, as hosts close and reopen editors. */
    void expectTheEditorOpensAndCloses (juce::AudioPluginInstance& instance)
    {
        EXPECT_TRUE (instance.hasEditor());

        for (int opening = 0; opening < 2; ++opening)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr) << opening;

            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (0);
            editor->setVisible (true);
            letTheWindowSettle (*editor);

            EXPECT_TRUE (editor->isOnDesktop()) << opening;
            EXPECT_EQ (editor->getWidth(), 350) << opening;
            EXPECT_EQ (editor->getHeight(), 410) << opening;

            editor->removeFromDesktop();
            editor.reset();
            vqk::testing::dispatchPendingMessages();
            EXPECT_EQ (instance.getActiveEditor(), nullptr) << opening;
        }

    }

    class BrimsoltaHostedEditor  : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! haveDisplay())
                GTEST_SKIP() << "no X display: run under xvfb-run";

            XSetErrorHandler (ignoreXError);
        }

        std::unique_ptr<juce::AudioPluginInstance> load (bool lv2)
        {
            juce::String error;
            auto instance = lv2 ? loader().loadLv2 (lv2Bundle, lv2Uri, 48000.0, 512, error)
                                : loader().loadVst3 (vst3Bundle, 48000.0, 512, error);
            EXPECT_NE (instance, nullptr) << error;
            return instance;
        }
    };
}

TEST_F (BrimsoltaHostedEditor, Vst3OpensAndClosesItsEditor)
{
    auto instance = load (false);
    ASSERT_NE (instance, nullptr);
    expectTheEditorOpensAndCloses (*instance);
}

TEST_F (BrimsoltaHostedEditor, Lv2OpensAndClosesItsEditor)
{
    auto instance = load (true);
    ASSERT_NE (instance, nullptr);
    expectTheEditorOpensAndCloses (*instance);
}
