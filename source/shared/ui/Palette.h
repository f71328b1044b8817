#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colours that both plug-ins' editors share. They are set up while the library loads,
    before any component exists, and never change.
*/
namespace vqk::ui
{
    extern const juce::Colour panelGrey;    ///< 0xff424242
    extern const juce::Colour outlineGrey;  ///< panelGrey brightened by 0.4: 0xff787878
    extern const juce::Colour textGrey;     ///< outlineGrey brightened by 4.0: 0xffe4e4e4
    extern const juce::Colour accentBlue;   ///< 0xff56c2ed

    /** Transparent black: every user gives it an alpha before drawing with it. */
    extern const juce::Colour shadowBlack;
}
