#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vqk::testing
{
    /** Renders the component with its children (createComponentSnapshot of its local bounds
        at the given scale), writes the picture to <build>/snapshots/<name>.png, replacing an
        older one, and returns it so that the test can check its pixels. A failed write fails
        the calling test. */
    juce::Image saveSnapshot (juce::Component& component, const juce::String& name, float scale = 1.0f);

    /** The folder the snapshots go to. */
    juce::File snapshotFolder();
}
