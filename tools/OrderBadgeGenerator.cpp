// Draws the order badge picture: a shaded blue sphere crossed by darker meridians in the upper
// right, joined by a short stem to a small disc in the lower left (a microphone-like symbol),
// on a transparent 40 x 40 background, and writes it as an RGBA PNG.
//
// Usage: vqk_order_badge_generator <output PNG file>

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
    const juce::Colour outlineBlue (10, 63, 107);
    const juce::Colour bodyBlue (33, 137, 224);
    const juce::Colour highlightBlue (109, 190, 255);

    constexpr float sphereX = 24.0f, sphereY = 16.0f, sphereRadius = 14.0f;
    constexpr float discX = 7.0f, discY = 33.0f, discRadius = 4.5f;

    // The sphere's axis leans toward the stem, so the meridians meet near its upper right.
    const float axisTilt = juce::MathConstants<float>::pi * 0.25f;

    void drawStem (juce::Graphics& g)
    {
        const juce::Line<float> stem (discX, discY, sphereX - sphereRadius * 0.6f, sphereY + sphereRadius * 0.6f);

        g.setColour (outlineBlue);
        g.drawLine (stem, 4.0f);
        g.setColour (bodyBlue);
        g.drawLine (stem, 2.0f);
    }

    void drawDisc (juce::Graphics& g)
    {
        const auto disc = juce::Rectangle<float> (discRadius * 2.0f, discRadius * 2.0f).withCentre ({ discX, discY });

        g.setGradientFill (juce::ColourGradient (highlightBlue, discX - 2.0f, discY - 2.0f,
                                                 bodyBlue, discX + discRadius, discY + discRadius, true));
        g.fillEllipse (disc);
        g.setColour (outlineBlue);
        g.drawEllipse (disc.reduced (0.5f), 1.0f);
    }

    void drawSphere (juce::Graphics& g)
    {
        const auto sphere = juce::Rectangle<float> (sphereRadius * 2.0f, sphereRadius * 2.0f).withCentre ({ sphereX, sphereY });

        juce::ColourGradient shading (highlightBlue, sphereX - 5.0f, sphereY - 6.0f,
                                      outlineBlue, sphereX + sphereRadius, sphereY + sphereRadius, true);
        shading.addColour (0.55, bodyBlue);
        g.setGradientFill (shading);
        g.fillEllipse (sphere);

        // Meridians: ellipses of the sphere's height and shrinking width around the tilted axis,
        // kept inside the sphere.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path outline;
        outline.addEllipse (sphere);
        g.reduceClipRegion (outline);

        const auto tilt = juce::AffineTransform::rotation (axisTilt, sphereX, sphereY);
        g.setColour (outlineBlue.withAlpha (0.75f));

        for (const auto halfWidth : { 0.0f, 0.5f, 0.87f })
        {
            juce::Path meridian;

            if (halfWidth == 0.0f)
                meridian.addLineSegment ({ sphereX, sphereY - sphereRadius, sphereX, sphereY + sphereRadius }, 0.0f);
            else
                meridian.addEllipse (sphereX - sphereRadius * halfWidth, sphereY - sphereRadius,
                                     2.0f * sphereRadius * halfWidth, 2.0f * sphereRadius);

            g.strokePath (meridian, juce::PathStrokeType (1.0f), tilt);
        }

        g.setColour (outlineBlue);
        g.drawEllipse (sphere.reduced (0.5f), 1.0f);
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: vqk_order_badge_generator output.png\n";
        return 2;
    }

    juce::Image badge (juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());

    {
        juce::Graphics g (badge);
        drawStem (g);
        drawDisc (g);
        drawSphere (g);
    }

    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    output.deleteFile();
    juce::FileOutputStream stream (output);

    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (badge, stream))
    {
        std::cerr << "vqk_order_badge_generator: cannot write " << argv[1] << "\n";
        return 1;
    }

    stream.flush();
    return stream.getStatus().wasOk() ? 0 : 1;
}
