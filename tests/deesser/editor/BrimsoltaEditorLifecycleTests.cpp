#include "EditorFixture.h"

#include "MessageLoop.h"
#include "ScratchDesktop.h"

#include <malloc.h>

using namespace vqk::testing;

namespace
{
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (pa.getPixelColour (x, y) != pb.getPixelColour (x, y))
                    return false;

        return true;
    }

    juce::Image snapshotOf (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds());
    }

    bool isKitLookAndFeel (juce::LookAndFeel& lookAndFeel)
    {
        return dynamic_cast<QjLookAndFeel*> (&lookAndFeel) != nullptr;
    }

    /** Bytes the heap has handed out and not taken back, once the messages that closed
        components left on the queue have been delivered (and freed). */
    size_t heapInUse()
    {
        dispatchPendingMessages();
        return mallinfo2().uordblks;
    }

    /** Opens an editor the way a host does, and closes it again. */
    void openAndClose (BrimsoltaAudioProcessor& processor)
    {
        auto* editor = processor.createEditorIfNeeded();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 350, 410));
        processor.editorBeingDeleted (editor);
        delete editor;
    }
}

TEST_F (BrimsoltaEditorTest, ItsLookAndFeelIsTheDefaultWhileItExists)
{
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor->lookAndFeel);
    EXPECT_EQ (&editor->getLookAndFeel(), &editor->lookAndFeel);

    for (auto* child : editor->getChildren())
        EXPECT_EQ (&child->getLookAndFeel(), &editor->lookAndFeel);

    // A component of the plug-in without a parent or a look-and-feel of its own.
    juce::Slider loose;
    EXPECT_EQ (&loose.getLookAndFeel(), &editor->lookAndFeel);

    editor.reset();
    EXPECT_FALSE (isKitLookAndFeel (juce::LookAndFeel::getDefaultLookAndFeel()));
    EXPECT_FALSE (isKitLookAndFeel (loose.getLookAndFeel()));
}

// Two instances of the plug-in open: the look-and-feel of the editor made last is the default,
// and closing that editor must not change how the other one looks.
TEST_F (BrimsoltaEditorTest, ClosingAnotherEditorLeavesThisOnesLook)
{
    set ("virtualMicAzimuth", 60.0f);
    set ("monitorBand", 1.0f);
    const auto alone = snapshotOf (*editor);

    BrimsoltaAudioProcessor otherProcessor;
    auto other = std::make_unique<BrimsoltaAudioProcessorEditor> (otherProcessor, otherProcessor.parameters);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &other->lookAndFeel);
    EXPECT_TRUE (samePixels (snapshotOf (*editor), alone));

    other.reset();

    for (auto* child : editor->getChildren())
        EXPECT_EQ (&child->getLookAndFeel(), &editor->lookAndFeel);

    EXPECT_TRUE (samePixels (snapshotOf (*editor), alone));
}

// Hosts delete and recreate the editor at any time while the processor lives.
TEST_F (BrimsoltaEditorTest, OpeningAndClosingRepeatedlyLeavesNothingBehind)
{
    editor.reset();
    const auto desktopComponents = juce::Desktop::getInstance().getNumComponents();

    for (int i = 0; i < 3; ++i)
        openAndClose (processor);

    const auto before = heapInUse();
    size_t oneEditor = 0;

    {
        const BrimsoltaAudioProcessorEditor open (processor, processor.parameters);
        oneEditor = heapInUse() - before;
    }

    constexpr int cycles = 40;

    for (int i = 0; i < cycles; ++i)
        openAndClose (processor);

    const auto growth = heapInUse() > before ? heapInUse() - before : 0;

    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopComponents);
    EXPECT_FALSE (isKitLookAndFeel (juce::LookAndFeel::getDefaultLookAndFeel()));

   #if ! defined (__SANITIZE_ADDRESS__)
    // The sanitizer's allocator keeps its own books.
    EXPECT_GT (oneEditor, 10000u);
    EXPECT_LT (growth, oneEditor / 10) << "one editor holds " << oneEditor << " bytes";
   #endif

    // Nothing of the closed editors still listens to the parameters.
    for (auto* parameter : processor.getParameters())
    {
        parameter->setValueNotifyingHost (1.0f);
        parameter->setValueNotifyingHost (0.0f);
    }
}

TEST_F (BrimsoltaEditorTest, AltSWritesThreeScreenshotsNamedAfterBrimsolta)
{
    ScratchDesktop desktop;
    const auto pictures = desktop.screenshotFolder();

    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('s')));
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('s', juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (pictures.exists());

    ASSERT_TRUE (editor->keyPressed (juce::KeyPress ('s', juce::ModifierKeys::altModifier, 0)));

    for (const auto scale : { 2, 4, 8 })
    {
        const auto file = pictures.getChildFile ("Brimsolta_" + juce::String (scale) + ".png");
        const auto picture = juce::ImageFileFormat::loadFrom (file);
        EXPECT_EQ (picture.getWidth(), 350 * scale) << file.getFullPathName();
        EXPECT_EQ (picture.getHeight(), 410 * scale) << file.getFullPathName();
    }

    EXPECT_EQ (pictures.getNumberOfChildFiles (juce::File::findFiles), 3);
}
