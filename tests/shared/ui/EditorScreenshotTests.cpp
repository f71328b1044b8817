#include <gtest/gtest.h>

#include "CapturingLogger.h"
#include "EditorScreenshots.h"
#include "KeysThroughPeer.h"
#include "ProductIdentity.h"
#include "ScratchDesktop.h"

#include <unistd.h>

using namespace vqk::ui;
using namespace vqk::testing;

namespace
{
    struct Panel  : juce::Component
    {
        Panel() { setSize (40, 25); }
        void paint (juce::Graphics& g) override { g.fillAll (colour); }
        juce::Colour colour { juce::Colours::orange };
    };

    juce::MemoryBlock pngOf (const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    const juce::KeyPress altS ('s', juce::ModifierKeys::altModifier, 0);

    /** A scratch desktop and a logger that keeps the messages. */
    class EditorScreenshots  : public ::testing::Test
    {
    protected:
        juce::File folder() const { return desktop.screenshotFolder(); }

        juce::File picture (int scale) const
        {
            return folder().getChildFile (juce::String (productTitle) + "_" + juce::String (scale) + ".png");
        }

        ScratchDesktop desktop;
        CapturingLogger logger;
        Panel panel;
    };
}

TEST_F (EditorScreenshots, OnlyAltSIsTheScreenshotKey)
{
    using juce::ModifierKeys;

    struct Case { juce::KeyPress key; bool matches; const char* name; };
    const Case cases[] = {
        { juce::KeyPress ('s'), false, "S" },
        { juce::KeyPress ('s', ModifierKeys::altModifier | ModifierKeys::shiftModifier, 0), false, "Shift+Alt+S" },
        { juce::KeyPress ('s', ModifierKeys::altModifier | ModifierKeys::ctrlModifier, 0), false, "Ctrl+Alt+S" },
        { juce::KeyPress ('a', ModifierKeys::altModifier, 0), false, "Alt+A" },
        { juce::KeyPress ('S', ModifierKeys::altModifier, 0), true, "Alt+S, upper case" },
        { altS, true, "Alt+S" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isScreenshotKeyPress (c.key), c.matches) << c.name;

    // Keys that are not handled travel on and write nothing.
    for (const auto& c : cases)
    {
        if (! c.matches)
        {
            EXPECT_FALSE (handleScreenshotKeyPress (panel, c.key)) << c.name;
        }
    }

    EXPECT_FALSE (folder().exists());
    EXPECT_TRUE (handleScreenshotKeyPress (panel, altS));
    EXPECT_TRUE (folder().isDirectory());
}

TEST_F (EditorScreenshots, WritesThreeScalesAndReplacesThemOnTheNextPress)
{
    for (const auto colour : { juce::Colours::orange, juce::Colours::teal })
    {
        panel.colour = colour;
        logger.messages.clear();
        ASSERT_TRUE (handleScreenshotKeyPress (panel, altS));

        const auto name = colour.toDisplayString (true).toStdString();
        EXPECT_EQ (logger.messages,
                   juce::StringArray ("Screenshot saved at double resolution to: " + picture (2).getFullPathName(),
                                      "Screenshot saved at quadruple resolution to: " + picture (4).getFullPathName(),
                                      "Screenshot saved at eight-times resolution to: " + picture (8).getFullPathName()))
            << name << "\n" << logger.messages.joinIntoString ("\n");

        for (const auto scale : { 2, 4, 8 })
        {
            // Exactly one picture in each file: the one of this press.
            juce::MemoryBlock written;
            ASSERT_TRUE (picture (scale).loadFileAsData (written)) << scale;
            EXPECT_EQ (written, pngOf (panel.createComponentSnapshot (panel.getLocalBounds(), true, (float) scale))) << name << " " << scale;

            const auto decoded = juce::ImageFileFormat::loadFrom (picture (scale));
            EXPECT_EQ (decoded.getWidth(), 40 * scale);
            EXPECT_EQ (decoded.getHeight(), 25 * scale);
        }
    }
}

// Writing starts only when all three files are open, so a file that cannot be opened leaves
// the old pictures as they were (and creates no empty ones).
TEST_F (EditorScreenshots, NothingIsWrittenWhenAFileCannotBeOpened)
{
    ASSERT_TRUE (folder().createDirectory().wasOk());
    ASSERT_TRUE (picture (2).replaceWithText ("old"));
    ASSERT_TRUE (picture (8).createDirectory().wasOk());

    saveEditorScreenshots (panel);

    EXPECT_EQ (logger.messages, juce::StringArray ("Failed to save screenshot.")) << logger.messages.joinIntoString ("\n");
    EXPECT_EQ (picture (2).loadFileAsString(), "old");
    EXPECT_FALSE (picture (4).exists());
}

TEST_F (EditorScreenshots, NothingIsWrittenWhenTheFolderCannotBeMade)
{
    ASSERT_TRUE (folder().replaceWithText ("a file where the folder should be"));

    saveEditorScreenshots (panel);

    EXPECT_EQ (logger.messages, juce::StringArray ("Failed to save screenshot.")) << logger.messages.joinIntoString ("\n");
    EXPECT_TRUE (folder().existsAsFile());
}

TEST_F (EditorScreenshots, AFailedWriteIsNotReportedAsSaved)
{
    if (! juce::File ("/dev/full").exists())
        GTEST_SKIP() << "no /dev/full";

    ASSERT_TRUE (folder().createDirectory().wasOk());
    ASSERT_EQ (symlink ("/dev/full", picture (8).getFullPathName().toRawUTF8()), 0);

    saveEditorScreenshots (panel);

    ASSERT_EQ (logger.messages.size(), 3);
    EXPECT_TRUE (logger.messages[0].startsWith ("Screenshot saved at double resolution to: "));
    EXPECT_TRUE (logger.messages[1].startsWith ("Screenshot saved at quadruple resolution to: "));
    EXPECT_EQ (logger.messages[2], "Failed to save screenshot.");
}

// A text editor that has the focus when the shortcut is made is covered at once, without
// waiting for a focus change; once the shortcut is gone, nothing of it is left on the text
// editor and Alt+S is typed as before.
TEST_F (EditorScreenshots, TheShortcutCoversTheFocusAtItsStartAndLeavesNothingBehind)
{
    juce::TextEditor text;
    panel.addAndMakeVisible (text);
    text.setBounds (panel.getLocalBounds());

    KeysThroughPeer window (panel);
    window.focus (text);

    const juce::KeyPress typedAltS ('s', juce::ModifierKeys::altModifier, 's');

    {
        ScreenshotShortcut shortcut (panel);
        EXPECT_TRUE (window.press (typedAltS));
        EXPECT_EQ (text.getText(), "");
        EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFiles), 3);
    }

    EXPECT_TRUE (window.press (typedAltS));
    EXPECT_EQ (text.getText(), "s");
}
