#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** Small questions about the pixels of a rendered picture. Colours are compared
    unpremultiplied. */
namespace vqk::testing
{
    using PixelTest = std::function<bool (juce::Colour)>;

    /** True when no channel (alpha included) of a differs from b by more than tolerance. */
    bool isNear (juce::Colour a, juce::Colour b, int tolerance);

    /** A PixelTest for isNear (colour, target, tolerance). */
    PixelTest near (juce::Colour target, int tolerance);

    /** The pixels of area (the whole picture when empty) that pass the test. */
    int countPixels (const juce::Image&, const PixelTest&, juce::Rectangle<int> area = {});

    /** The smallest rectangle holding every pixel of area that passes the test; empty if none. */
    juce::Rectangle<int> boundsOfPixels (const juce::Image&, const PixelTest&, juce::Rectangle<int> area = {});
}
