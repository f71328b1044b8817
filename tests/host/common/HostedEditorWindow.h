#pragma once

#include "XDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Showing a hosted plug-in's editor in a desktop window, as a host does. Needs an X display
    (the Release tests run under Xvfb).
*/
namespace vqk::testing
{
    /** Opens the instance's editor in a window on the desktop and closes it again, `openings`
        times, as hosts close and reopen editors; checks that each opening has the given size
        before and after it reaches the desktop, and that no editor stays active. */
    void expectEditorOpensAndCloses (juce::AudioPluginInstance& instance, juce::Rectangle<int> size, int openings);
}
