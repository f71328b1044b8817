#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Showing a hosted plug-in's editor in a desktop window, as a host does. Needs an X display
    (the Release tests run under Xvfb).
*/
namespace vqk::testing
{
    /** True when an X display is reachable; then also installs an X error handler that
        ignores errors. Xlib's own handler ends the process at the first error, and in a
        program that is not a framework application nobody installs another. The framework's
        embedding of plug-in windows causes a few: it asks a display without a window manager
        for the manager's atoms, and the two sides of the embedding query windows that the
        other has just destroyed while an editor closes. None of them concerns the editor. */
    bool prepareDisplayForHostedEditors();

    /** Opens the instance's editor in a window on the desktop and closes it again, `openings`
        times, as hosts close and reopen editors; checks that each opening has the given size
        before and after it reaches the desktop, and that no editor stays active. */
    void expectEditorOpensAndCloses (juce::AudioPluginInstance& instance, juce::Rectangle<int> size, int openings);
}
