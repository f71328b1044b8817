#pragma once

#include <juce_graphics/juce_graphics.h>

/** The kit's compiled-in resources: the display typeface (Comfortaa, regular and bold) and
    the order badge picture.
*/
namespace vqk::ui
{
    enum class DisplayFace
    {
        regular,
        bold
    };

    /** A new typeface object made from the embedded font data; nullptr if the data could not
        be read as a font. Each call makes its own object. */
    juce::Typeface::Ptr createDisplayTypeface (DisplayFace face);

    /** The 40 x 40 badge picture, decoded from the embedded PNG; invalid if it cannot be
        decoded. */
    juce::Image loadOrderBadgePicture();
}
