// QjLookAndFeel's sliders and knobs: a thin track with short end marks, the value part in
// the slider's trackColourId colour, and a hollow ring as the thumb with a clear gap to both
// parts of the track.

#include "QjLookAndFeel.h"

namespace
{
    using juce::Point;

    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    bool hasKey (const juce::Slider& slider, const char* key)
    {
        return slider.getProperties().contains (key);
    }

    struct SliderColours
    {
        juce::Colour value, track, thumb;
    };

    SliderColours coloursOf (const juce::Slider& slider, int trackColourId)
    {
        auto value = slider.findColour (juce::Slider::trackColourId);
        auto thumb = slider.findColour (juce::Slider::thumbColourId);

        if (! slider.isEnabled())
        {
            value = value.darker (0.4f);
            thumb = thumb.darker (0.4f);
        }

        return { value, slider.findColour (trackColourId), thumb };
    }

    void strokeLine (juce::Graphics& g, Point<float> from, Point<float> to, juce::PathStrokeType::JointStyle joint, float thickness)
    {
        if (g.isClipEmpty() || from == to)
            return;

        juce::Path line;
        line.startNewSubPath (from);
        line.lineTo (to);
        g.strokePath (line, juce::PathStrokeType (thickness, joint, juce::PathStrokeType::butt));
    }

    void strokeArc (juce::Graphics& g, Point<float> centre, float radius, float fromAngle, float toAngle, float thickness)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);

        if (! g.isClipEmpty() && ! arc.isEmpty())
            g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }

    void drawThumbRing (juce::Graphics& g, Point<float> centre, float diameter, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre), 2.0f);
    }

    void drawLinearBar (juce::Graphics& g, const juce::Slider& slider, int x, int y, int width, int height, float sliderPos)
    {
        // Bars keep their colour when disabled.
        g.setColour (slider.findColour (juce::Slider::trackColourId));

        if (slider.getSliderStyle() == juce::Slider::LinearBar)
            g.fillRect ((float) x, (float) y + 0.5f, sliderPos - (float) x, (float) height - 1.0f);
        else
            g.fillRect ((float) x + 0.5f, sliderPos, (float) width - 1.0f, (float) (height + y) - sliderPos);
    }
}

QjLookAndFeel::SliderMetrics QjLookAndFeel::sliderMetrics (bool horizontal, int width, int height) noexcept
{
    const auto track = juce::jmin (4.0f, 0.25f * (float) (horizontal ? height : width));
    const auto thumb = juce::jmax (10.0f, 2.0f * track);
    return { track, thumb, thumb / 2.0f + 4.0f };
}

void QjLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                      float sliderPos, float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (slider.isBar())
    {
        drawLinearBar (g, slider, x, y, width, height, sliderPos);
        return;
    }

    // Two- and three-value sliders are drawn as single-value ones at sliderPos.
    const auto horizontal = slider.isHorizontal();
    const auto [t, thumb, gap] = sliderMetrics (horizontal, width, height);
    const auto sliderColours = coloursOf (slider, juce::Slider::backgroundColourId);

    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    const auto start = horizontal ? Point<float> (fx, fy + fh / 2.0f) : Point<float> (fx + fw / 2.0f, fy + fh);
    const auto end = horizontal ? Point<float> (fx + fw, fy + fh / 2.0f) : Point<float> (fx + fw / 2.0f, fy);
    const auto knob = horizontal ? Point<float> (sliderPos, start.y) : Point<float> (start.x, sliderPos);

    const auto fromCentre = hasKey (slider, "FromCentre") || hasKey (slider, "fromCentre");
    const auto zero = fromCentre ? start + (end - start) * (float) slider.valueToProportionOfLength (0.0) : start;

    // The marks' cross-axis position is measured from the component's edge (the track
    // rectangle of a linear slider starts at 0 across its axis).
    const auto markAt = [&, t = t] (Point<float> p)
    {
        if (horizontal)
            g.fillRect (p.x - 0.5f, fh / 2.0f - t / 2.0f, 1.0f, t);
        else
            g.fillRect (fw / 2.0f - t / 2.0f, p.y - 0.5f, t, 1.0f);
    };

    g.setColour (sliderColours.track);
    markAt (start);
    markAt (end);

    if (fromCentre)
        markAt (zero);

    const auto curved = juce::PathStrokeType::curved, mitered = juce::PathStrokeType::mitered;
    const auto towardEnd = horizontal ? Point<float> (juce::jmin (end.x, knob.x + gap), knob.y)
                                      : Point<float> (knob.x, juce::jmax (end.y, knob.y - gap));
    const auto towardStart = horizontal ? Point<float> (juce::jmax (start.x, knob.x - gap), knob.y)
                                        : Point<float> (knob.x, juce::jmin (start.y, knob.y + gap));

    strokeLine (g, towardEnd, end, curved, t);

    if (fromCentre)
        strokeLine (g, towardStart, start, curved, t);

    drawThumbRing (g, knob, thumb, sliderColours.thumb);

    g.setColour (sliderColours.value);

    if (! fromCentre)
    {
        strokeLine (g, start, towardStart, mitered, t);
        return;
    }

    // From centre the value part runs from the zero point toward the thumb on whichever side
    // the thumb is, and vanishes while the thumb is within gap of the zero point. Along a
    // vertical track "beyond" means a larger y, that is below the zero point.
    const auto along = [horizontal] (Point<float> p) { return horizontal ? p.x : p.y; };
    const auto withAlong = [horizontal, knob] (float v) { return horizontal ? Point<float> (v, knob.y) : Point<float> (knob.x, v); };

    if (along (knob) >= along (zero))
    {
        if (along (zero) + gap < along (knob))
            strokeLine (g, zero, withAlong (along (knob) - gap), mitered, t);
    }
    else
    {
        strokeLine (g, zero, withAlong (juce::jmin (along (zero), along (knob) + gap)), mitered, t);
    }
}

void QjLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                      float sliderPos, float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto bounds = juce::Rectangle<float> ((float) x, (float) y, (float) width, (float) height).reduced (10.0f);
    const auto radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) / 2.0f;
    const auto centre = bounds.getCentre();

    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const auto [t, thumb, gap] = sliderMetrics (false, width, height);
    const auto angularGap = std::atan2 (gap, radius);
    const auto sliderColours = coloursOf (slider, juce::Slider::rotarySliderOutlineColourId);

    g.setColour (sliderColours.track);

    if (hasKey (slider, "fromCentre"))
    {
        // A full ring, open only around the thumb.
        strokeArc (g, centre, radius, angle + angularGap, angle - angularGap + twoPi, t);

        // The limit is a full turn, which is the middle of the azimuth knob's travel (pi to
        // 3 pi, twelve o'clock).
        const auto middle = (rotaryStartAngle + rotaryEndAngle) / 2.0f;
        const auto valueEnd = angle <= twoPi ? juce::jmin (angle + angularGap, twoPi)
                                             : juce::jmax (angle - angularGap, twoPi);
        g.setColour (sliderColours.value);
        strokeArc (g, centre, radius, middle, valueEnd, t);
    }
    else
    {
        strokeArc (g, centre, radius, juce::jmin (rotaryEndAngle, angle + angularGap), rotaryEndAngle, t);
        strokeArc (g, centre, radius, rotaryEndAngle + 0.025f, rotaryEndAngle - 0.025f, t);
        strokeArc (g, centre, radius, rotaryStartAngle - 0.025f, rotaryStartAngle + 0.025f, t);

        g.setColour (sliderColours.value);
        strokeArc (g, centre, radius, rotaryStartAngle, juce::jmax (rotaryStartAngle, angle - angularGap), t);
    }

    const auto thumbAngle = angle - juce::MathConstants<float>::halfPi;
    drawThumbRing (g, centre + Point<float> (radius * std::cos (thumbAngle), radius * std::sin (thumbAngle)),
                   thumb, sliderColours.thumb);
}
