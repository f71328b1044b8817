#include "ComponentSnapshots.h"

#include <gtest/gtest.h>

namespace vqk::testing
{

juce::File snapshotFolder()
{
    return juce::File (VQK_SNAPSHOT_DIR);
}

juce::Image saveSnapshot (juce::Component& component, const juce::String& name, float scale)
{
    auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);

    // CTest runs the suites as parallel processes, and on a fresh build several of them make the
    // folder at once: the mkdir that loses the race fails, but the folder is there all the same.
    // The old picture is deleted first, since a file output stream would append to it.
    const auto folder = snapshotFolder();
    const auto file = folder.getChildFile (name + ".png");
    auto written = (folder.createDirectory().wasOk() || folder.isDirectory()) && file.deleteFile();

    if (written)
    {
        juce::FileOutputStream stream (file);
        written = stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    if (! written)
        ADD_FAILURE() << "could not write the snapshot " << file.getFullPathName();

    return image;
}

} // namespace vqk::testing
