#pragma once

#include "PixelProbes.h"

#include <vector>

namespace vqk::testing
{
    /** The rows a meter's bar covers inside area: from the first to past the last row with a
        pixel of the bar colour; empty when there is no bar. */
    inline juce::Range<int> barRows (const juce::Image& image, juce::Colour bar, juce::Rectangle<int> area = {})
    {
        const auto bounds = boundsOfPixels (image, near (bar, 2), area);
        return bounds.isEmpty() ? juce::Range<int>() : juce::Range<int> (bounds.getY(), bounds.getBottom());
    }

    /** The lines of text inside area: runs of rows that hold ink, each as the bounds of its ink. */
    inline std::vector<juce::Rectangle<int>> textLines (const juce::Image& image, const PixelTest& ink, juce::Rectangle<int> area)
    {
        std::vector<juce::Rectangle<int>> lines;
        auto inLine = false;

        for (auto y = area.getY(); y < area.getBottom(); ++y)
        {
            const auto row = boundsOfPixels (image, ink, { area.getX(), y, area.getWidth(), 1 });

            if (row.isEmpty())
                inLine = false;
            else if (inLine)
                lines.back() = lines.back().getUnion (row);
            else
                lines.push_back (row);

            inLine = ! row.isEmpty();
        }

        return lines;
    }
}
