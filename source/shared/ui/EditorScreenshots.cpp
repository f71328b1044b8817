#include "EditorScreenshots.h"

#include "Platform.h"
#include "ProductIdentity.h"

#include <array>
#include <memory>

namespace vqk::ui
{

namespace
{
    struct Shot
    {
        int scale;
        const char* message;
    };

    constexpr std::array<Shot, 3> shots { { { 2, "Screenshot saved at double resolution to: " },
                                            { 4, "Screenshot saved at quadruple resolution to: " },
                                            { 8, "Screenshot saved at eight-times resolution to: " } } };

    const char* const failureMessage = "Failed to save screenshot.";

    bool replaceWith (juce::FileOutputStream& stream, const juce::Image& image)
    {
        // An existing file opens at its end.
        if (! stream.setPosition (0) || stream.truncate().failed())
            return false;

        if (! juce::PNGImageFormat().writeImageToStream (image, stream))
            return false;

        stream.flush();
        return stream.getStatus().wasOk();
    }
}

void saveEditorScreenshots (juce::Component& editor)
{
    std::array<juce::Image, shots.size()> images;

    for (size_t i = 0; i < shots.size(); ++i)
        images[i] = editor.createComponentSnapshot (editor.getLocalBounds(), true, (float) shots[i].scale);

    const auto desktop = vqk::platform::desktopFolder();

    if (desktop == juce::File())
    {
        juce::Logger::writeToLog (failureMessage);
        return;
    }

    const auto folder = desktop.getChildFile ("PluginScreenshots");
    folder.createDirectory();

    std::array<juce::File, shots.size()> files;
    std::array<bool, shots.size()> existedBefore {};
    std::array<std::unique_ptr<juce::FileOutputStream>, shots.size()> streams;
    auto allOpened = true;

    for (size_t i = 0; i < shots.size(); ++i)
    {
        files[i] = folder.getChildFile (juce::String (productTitle) + "_" + juce::String (shots[i].scale) + ".png");
        existedBefore[i] = files[i].exists();
        streams[i] = std::make_unique<juce::FileOutputStream> (files[i], 32768);
        allOpened = allOpened && streams[i]->openedOk();
    }

    if (! allOpened)
    {
        // Close what opened and take back the empty files that opening created.
        for (size_t i = 0; i < shots.size(); ++i)
        {
            const auto created = streams[i]->openedOk() && ! existedBefore[i];
            streams[i].reset();

            if (created)
                files[i].deleteFile();
        }

        juce::Logger::writeToLog (failureMessage);
        return;
    }

    for (size_t i = 0; i < shots.size(); ++i)
    {
        if (replaceWith (*streams[i], images[i]))
            juce::Logger::writeToLog (shots[i].message + files[i].getFullPathName());
        else
            juce::Logger::writeToLog (failureMessage);
    }
}

bool isScreenshotKeyPress (const juce::KeyPress& key)
{
    return key == juce::KeyPress ('s', juce::ModifierKeys::altModifier, 0);
}

bool handleScreenshotKeyPress (juce::Component& editor, const juce::KeyPress& key)
{
    if (! isScreenshotKeyPress (key))
        return false;

    saveEditorScreenshots (editor);
    return true;
}

//==============================================================================
ScreenshotShortcut::ScreenshotShortcut (juce::Component& e)
    : editor (e)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
    globalFocusChanged (juce::Component::getCurrentlyFocusedComponent());
}

ScreenshotShortcut::~ScreenshotShortcut()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    stopListening();
}

void ScreenshotShortcut::globalFocusChanged (juce::Component* focusedComponent)
{
    if (focusedComponent == listenedTo.get())
        return;

    stopListening();

    if (focusedComponent != nullptr && (focusedComponent == &editor || editor.isParentOf (focusedComponent)))
    {
        focusedComponent->addKeyListener (this);
        listenedTo = focusedComponent;
    }
}

bool ScreenshotShortcut::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return handleScreenshotKeyPress (editor, key);
}

void ScreenshotShortcut::stopListening()
{
    if (auto* component = listenedTo.get())
        component->removeKeyListener (this);

    listenedTo = nullptr;
}

} // namespace vqk::ui
