#include "MethodImageDraw.h"

#include "Palette.h"

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    void strokeArc (juce::Graphics& g, float centreX, float centreY, float radius,
                    float fromAngle, float toAngle, float thickness)
    {
        juce::Path arc;
        arc.addCentredArc (centreX, centreY, radius, radius, 0.0f, fromAngle, toAngle, true);
        g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void MethodImageDraw::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The picture scales with the smaller side and is centred.
    const auto c = 0.75f * juce::jmin (w, h);
    const auto r = c / 2.0f;
    const auto q = c / 4.0f;
    const auto cx = w / 2.0f;
    const auto cy = h / 2.0f;

    g.setColour (vqk::ui::accentBlue);

    switch (methodIndex)
    {
        case 0:
            // Two virtual cardioids whose centres are the ends of the middle circle's
            // horizontal diameter; they touch at the centre.
            g.drawEllipse (cx - c / 2.0f, cy - c / 2.0f, c, c, 4.0f);
            g.drawEllipse (cx - c, cy - c / 2.0f, c, c, 2.0f);
            g.drawEllipse (cx, cy - c / 2.0f, c, c, 2.0f);
            break;

        case 1:
        case 2:
        {
            // Both arcs lie about the top of one circle of radius c.
            const auto arcCentreY = c / 8.0f + c;
            strokeArc (g, cx, arcCentreY, c, 11.0f * pi / 6.0f, 13.0f * pi / 6.0f, 4.0f);
            strokeArc (g, cx, arcCentreY, c, 7.0f * pi / 4.0f, 9.0f * pi / 4.0f, 2.0f);

            g.drawText (methodIndex == 1 ? "IIR" : "FIR",
                        juce::Rectangle<float> (w / 4.0f, 0.15f * h, w / 2.0f, h / 2.0f),
                        juce::Justification::centred, false);
            break;
        }

        case 3:
            // The headband from 9 to 3 o'clock, the cups hanging from its ends, 2 px wider
            // than the band on either side.
            strokeArc (g, cx, cy, r, 3.0f * pi / 2.0f, 5.0f * pi / 2.0f, 4.0f);
            g.drawRect (juce::Rectangle<float> (cx - r - 2.0f, cy, q, r), 4.0f);
            g.drawRect (juce::Rectangle<float> (cx + r - q + 2.0f, cy, q, r), 4.0f);
            break;

        default:
            break;
    }
}
