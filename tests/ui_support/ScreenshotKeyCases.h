#pragma once

#include "KeysThroughPeer.h"

#include <functional>
#include <utility>
#include <vector>

namespace vqk::testing
{
    /** A place for the keyboard focus in an editor: its name and how to put the focus there. */
    using FocusPlace = std::pair<const char*, std::function<void()>>;

    /** Presses Alt+S, S and Ctrl+Alt+S, as the host's window delivers them, with the focus in
        the slider's text box being edited, Alt+S in each of the other places and Alt+S and
        S with nothing focused, and checks each time that Alt+S saves the editor's three
        pictures and types nothing, that S and Ctrl+Alt+S are typed into the text box, and
        that a key nothing uses travels on to the host. */
    void expectAltSSavesWhereverTheFocusIs (KeysThroughPeer& window, juce::Slider& withTextBox,
                                            const std::vector<FocusPlace>& otherPlaces);
}
