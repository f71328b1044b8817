/*
 * Finds the pixels of a picture that pass a colour test and counts them or measures their extent.
 * Both questions share one walk, forEachPassing, which goes row by row and calls a visitor with
 * the coordinates of each match.
 */
#include "PixelProbes.h"

#include <cstdlib>

namespace vqk::testing
{

namespace
{
    template <typename Visit>
    void forEachPassing (const juce::Image& image, const PixelTest& test, juce::Rectangle<int> area, Visit&& visit)
    {
        // Clipping keeps the reads inside the bitmap. An area that is not empty but lies wholly
        // outside the picture visits nothing, unlike an empty one, which means the whole picture.
        area = area.isEmpty() ? image.getBounds() : area.getIntersection (image.getBounds());
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (auto y = area.getY(); y < area.getBottom(); ++y)
            for (auto x = area.getX(); x < area.getRight(); ++x)
                if (test (pixels.getPixelColour (x, y)))
                    visit (x, y);
    }
}

bool isNear (juce::Colour a, juce::Colour b, int tolerance)
{
    const auto close = [tolerance] (juce::uint8 p, juce::uint8 q) { return std::abs ((int) p - (int) q) <= tolerance; };
    return close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen())
        && close (a.getBlue(), b.getBlue()) && close (a.getAlpha(), b.getAlpha());
}

PixelTest near (juce::Colour target, int tolerance)
{
    return [target, tolerance] (juce::Colour c) { return isNear (c, target, tolerance); };
}

int countPixels (const juce::Image& image, const PixelTest& test, juce::Rectangle<int> area)
{
    auto count = 0;
    forEachPassing (image, test, area, [&count] (int, int) { ++count; });
    return count;
}

juce::Rectangle<int> boundsOfPixels (const juce::Image& image, const PixelTest& test, juce::Rectangle<int> area)
{
    auto found = false;
    int left = 0, top = 0, right = 0, bottom = 0;

    forEachPassing (image, test, area, [&] (int x, int y)
    {
        left = found ? juce::jmin (left, x) : x;
        top = found ? juce::jmin (top, y) : y;
        // Right and bottom lie one past the last match: matches at x = 3 and x = 7 give left 3,
        // right 8 and width 5.
        right = found ? juce::jmax (right, x + 1) : x + 1;
        bottom = found ? juce::jmax (bottom, y + 1) : y + 1;
        found = true;
    });

    // Without a match all four edges are still 0, which makes the rectangle empty.
    return juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom);
}

} // namespace vqk::testing
