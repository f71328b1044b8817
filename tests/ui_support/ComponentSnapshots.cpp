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

    // A file output stream would append to an older snapshot.
    const auto file = snapshotFolder().getChildFile (name + ".png");
    auto written = snapshotFolder().createDirectory().wasOk() && file.deleteFile();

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
