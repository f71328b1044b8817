#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A small line picture of a decode method, in accentBlue: three circles for the cardioid
    stereo decode, two arcs captioned "IIR" or "FIR" for UHJ super stereo, and a pair of
    headphones for binaural rendering.

    The owning editor writes `methodIndex` directly and then calls repaint().
*/
class MethodImageDraw  : public juce::Component
{
public:
    MethodImageDraw() = default;

    void paint (juce::Graphics&) override;

    /** 0 stereo decode, 1 UHJ (IIR), 2 UHJ (FIR), 3 binaural, as the parameter "method";
        any other value draws nothing. Nothing is drawn until the editor first sets it. */
    int methodIndex = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MethodImageDraw)
};
