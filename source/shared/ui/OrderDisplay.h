#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A small badge that shows the detected ambisonic order as a white number over the order
    badge picture (drawn stretched to the component at 80 % opacity).

    The owning editor writes `order` directly and then calls repaint(); nothing else notices
    the change.
*/
class OrderDisplay  : public juce::Component
{
public:
    OrderDisplay();

    void paint (juce::Graphics&) override;

    /** Invalid if the embedded picture could not be decoded; then only the number is drawn. */
    const juce::Image badgeImage;

    int order = 1;

    /** The embedded bold display face at height 25, on a typeface object of its own. */
    const juce::Font badgeFont;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrderDisplay)
};
