/*
 * Compares the open editor with one table, controlsOf, that lists for its sliders the caption,
 * parameter, range, bounds and sample values. The table holds references into the editor the
 * fixture opened, so a test builds it from the live editor. Its row order matters too: it is both
 * the stacking order of the children and the index order of the processor's parameters. Other
 * tests drive the controls the way a user would, by typed text and by mouse events, and read the
 * parameters back through the fixture's value ().
 */
#include "EditorFixture.h"

#include "Palette.h"
#include "PixelProbes.h"

using namespace vqk::testing;
using Rect = juce::Rectangle<int>;

namespace
{
    // The two bytes are UTF-8, which has to be stated, because juce::String takes a plain char
    // pointer as ASCII.
    const juce::String degreeSign (juce::CharPointer_UTF8 ("\xc2\xb0"));

    // The references point at members of the editor, so a row must not outlive it. fromCentreKey
    // is nullptr for a slider that carries neither key.
    struct Control
    {
        juce::Slider& slider;
        juce::Label& caption;
        const char* captionText;
        const char* parameterID;
        juce::Slider::SliderStyle style;
        int textBoxWidth;
        juce::String suffix;
        const char* fromCentreKey;
        double minimum, maximum, interval;
        Rect sliderBounds, captionBounds;

        // A value the parameter takes (and how the text box shows it), then one the slider takes.
        float toSlider;
        const char* shown;
        float fromSlider;
    };

    std::vector<Control> controlsOf (BrimsoltaAudioProcessorEditor& e)
    {
        using Style = juce::Slider::SliderStyle;
        const auto knob = Style::RotaryVerticalDrag;

        // Columns start at 50, 133 and 216, so neighbours touch: 50 + 83 = 133 and 133 + 83 = 216.
        // Each caption begins where its slider ends, as in 270 + 75 = 345 or 137 + 77 = 214. The
        // two spellings of the centre key are separate property names, since the look-up is
        // case-sensitive. A new slider belongs in the row that matches its parameter index, or the
        // index and stacking tests fail.
        return {
            { e.azimuthSlider, e.azimuthLabel, "Azimuth", "virtualMicAzimuth", Style::Rotary, 55, degreeSign, "fromCentre",
              -180, 180, 0.1, { 50, 270, 83, 75 }, { 50, 345, 83, 20 }, 45.0f, "45.0\xc2\xb0", -120.5f },
            { e.elevationSlider, e.elevationLabel, "Elevation", "virtualMicElevation", Style::LinearVertical, 70, degreeSign, "FromCentre",
              -90, 90, 0.1, { 133, 270, 83, 75 }, { 133, 345, 83, 20 }, -30.0f, "-30.0\xc2\xb0", 60.2f },
            { e.focusSlider, e.focusLabel, "Focus", "virtualMicFocus", knob, 70, "%", nullptr,
              0, 100, 1, { 216, 270, 84, 75 }, { 216, 345, 84, 20 }, 25.0f, "25%", 80.0f },
            { e.frequencySlider, e.frequencyLabel, "Frequency", "bandCentre", knob, 70, " Hz", nullptr,
              1000, 14000, 1, { 50, 35, 83, 77 }, { 50, 112, 83, 20 }, 2500.0f, "2500 Hz", 9000.0f },
            { e.bandwidthSlider, e.bandwidthLabel, "Bandwidth", "bandWidth", knob, 70, " Oct.", nullptr,
              0.1, 3, 0.1, { 133, 35, 83, 77 }, { 133, 112, 83, 20 }, 0.5f, "0.5 Oct.", 2.5f },
            { e.thresholdSlider, e.thresholdLabel, "Threshold", "threshold", knob, 70, " dB", nullptr,
              -90, 0, 0.1, { 216, 35, 83, 77 }, { 216, 112, 83, 20 }, -40.0f, "-40.0 dB", -12.5f },
            { e.ratioSlider, e.ratioLabel, "Ratio", "ratio", knob, 70, " : 1", nullptr,
              1, 20, 0.1, { 50, 137, 83, 77 }, { 50, 214, 83, 16 }, 2.5f, "2.5 : 1", 10.0f },
            { e.attackSlider, e.attackLabel, "Attack", "attackTime", knob, 70, " ms", nullptr,
              5, 250, 0.1, { 133, 137, 83, 77 }, { 133, 214, 83, 16 }, 12.5f, "12.5 ms", 100.0f },
            { e.releaseSlider, e.releaseLabel, "Release", "releaseTime", knob, 70, " ms", nullptr,
              5, 250, 0.1, { 216, 137, 83, 77 }, { 216, 214, 83, 16 }, 20.0f, "20.0 ms", 200.0f },
        };
    }

    const juce::String& parameterIDAt (juce::AudioProcessor& processor, int index)
    {
        // The cast to a reference throws std::bad_cast if a parameter is of another kind, rather
        // than yielding a null pointer. The returned ID belongs to the parameter and lives as long
        // as it does.
        return dynamic_cast<juce::RangedAudioParameter&> (*processor.getParameters()[index]).paramID;
    }

    /** A press or drag of the left button at position, in the component's coordinates. */
    juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::Point<float> downAt, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        // The component is both the target and the originator, so no coordinates are converted.
        // The press and the event share one time stamp, and dragged tells the component whether
        // the pointer has moved since the press.
        return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, now, downAt, now, 1, dragged };
    }
}

TEST_F (BrimsoltaEditorTest, HasItsSizeAndTheChildrenTheirBounds)
{
    EXPECT_EQ (editor->getWidth(), 350);
    EXPECT_EQ (editor->getHeight(), 410);
    EXPECT_FALSE (editor->isResizable());

    struct Case { juce::Component& component; Rect bounds; const char* name; };
    const Case cases[] = {
        { editor->levelMeter, { 10, 10, 30, 360 }, "level meter" },
        { editor->gainMeter, { 310, 10, 30, 360 }, "gain meter" },
        { editor->monitorButton, { 175, 15, 125, 20 }, "Monitor" },
        { editor->deEsserTitle, { 45, 10, 125, 20 }, "upper title" },
        { editor->virtualMicTitle, { 45, 245, 260, 20 }, "lower title" },
        { editor->orderDisplay, { 10, 375, 30, 30 }, "order badge" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.component.getBounds(), c.bounds) << c.name;

    EXPECT_EQ (editor->deEsserFrame, Rect (45, 10, 260, 225));
    EXPECT_EQ (editor->virtualMicFrame, Rect (45, 245, 260, 125));

    for (const auto& c : controlsOf (*editor))
    {
        EXPECT_EQ (c.slider.getBounds(), c.sliderBounds) << c.captionText;
        EXPECT_EQ (c.caption.getBounds(), c.captionBounds) << c.captionText;
    }
}

// Stacked in the order they were added; the two titles are only drawn, never added.
TEST_F (BrimsoltaEditorTest, StacksItsChildrenInOrder)
{
    // Later children are drawn over earlier ones, so the meters lie at the back and the order
    // badge in front.
    std::vector<juce::Component*> expected { &editor->gainMeter, &editor->levelMeter };

    for (const auto& c : controlsOf (*editor))
    {
        expected.push_back (&c.slider);
        expected.push_back (&c.caption);
    }

    expected.push_back (&editor->monitorButton);
    expected.push_back (&editor->orderDisplay);

    const auto& children = editor->getChildren();
    EXPECT_EQ (std::vector<juce::Component*> (children.begin(), children.end()), expected);

    for (auto* child : children)
        EXPECT_TRUE (child->isVisible()) << child->getName();

    EXPECT_EQ (editor->deEsserTitle.getParentComponent(), nullptr);
    EXPECT_EQ (editor->virtualMicTitle.getParentComponent(), nullptr);
    EXPECT_EQ (editor->deEsserTitle.getText(), "De-esser");
    EXPECT_EQ (editor->virtualMicTitle.getText(), "Virtual Microphone");
}

TEST_F (BrimsoltaEditorTest, ControlsHaveTheirCaptionsStylesRangesAndTextBoxes)
{
    for (const auto& c : controlsOf (*editor))
    {
        SCOPED_TRACE (c.captionText);

        EXPECT_EQ (c.caption.getText(), c.captionText);
        EXPECT_TRUE (c.caption.getName().isEmpty());
        EXPECT_EQ (c.caption.getFont(), editor->lookAndFeel.labelFont);
        EXPECT_EQ (c.caption.getJustificationType(), juce::Justification (juce::Justification::centred));

        EXPECT_EQ (c.slider.getSliderStyle(), c.style);
        EXPECT_EQ (c.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE (c.slider.isTextBoxEditable());
        EXPECT_EQ (c.slider.getTextBoxWidth(), c.textBoxWidth);
        EXPECT_EQ (c.slider.getTextBoxHeight(), 15);
        EXPECT_EQ (c.slider.getTextValueSuffix(), c.suffix);

        EXPECT_NEAR (c.slider.getMinimum(), c.minimum, 1.0e-6);
        EXPECT_NEAR (c.slider.getMaximum(), c.maximum, 1.0e-6);
        EXPECT_NEAR (c.slider.getInterval(), c.interval, 1.0e-7);

        // Only the one key each slider asks for.
        for (const auto* key : { "fromCentre", "FromCentre" })
            EXPECT_EQ (c.slider.getProperties().contains (key), c.fromCentreKey != nullptr && juce::String (key) == c.fromCentreKey) << key;
    }

    // JUCE counts these angles clockwise from the top, so pi to 3 pi is one full turn from the
    // bottom back to the bottom, with the middle of the range, 0 degrees, at the top. With
    // stopAtEnd off the knob can pass through the seam at the bottom, where -180 and 180 meet.
    const auto rotary = editor->azimuthSlider.getRotaryParameters();
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, juce::MathConstants<float>::pi);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, 3.0f * juce::MathConstants<float>::pi);
    EXPECT_FALSE (rotary.stopAtEnd);

    EXPECT_EQ (editor->monitorButton.getButtonText(), "Monitor");
}

TEST_F (BrimsoltaEditorTest, ControlsFollowTheirParametersBothWays)
{
    for (const auto& c : controlsOf (*editor))
    {
        SCOPED_TRACE (c.captionText);

        set (c.parameterID, c.toSlider);
        EXPECT_NEAR (c.slider.getValue(), c.toSlider, 1.0e-4);
        auto* box = textBoxOf (c.slider);
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getText(), juce::String (juce::CharPointer_UTF8 (c.shown)));

        // fromSlider differs from toSlider in every row, so this check cannot pass on the value
        // set above. The synchronous notification has the parameter updated before it is read.
        c.slider.setValue (c.fromSlider, juce::sendNotificationSync);
        EXPECT_NEAR (value (c.parameterID), c.fromSlider, 1.0e-4);
    }

    set ("monitorBand", 1.0f);
    EXPECT_TRUE (editor->monitorButton.getToggleState());
    editor->monitorButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (value ("monitorBand"), 0.0f);
}

// The host learns a control's parameter by its index in the processor's parameter order.
TEST_F (BrimsoltaEditorTest, ReportsTheParameterIndexOfEachSlider)
{
    const auto controls = controlsOf (*editor);

    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto index = editor->getControlParameterIndex (controls[i].slider);
        EXPECT_EQ (index, (int) i) << controls[i].captionText;
        // Stops before a negative index is used to look up the parameter list.
        ASSERT_GE (index, 0);
        EXPECT_EQ (parameterIDAt (processor, index), controls[i].parameterID);
        EXPECT_EQ (editor->getControlParameterIndex (controls[i].caption), -1) << controls[i].captionText;
    }

    // The Monitor button drives monitorBand but still reports -1; only the sliders are tied to an
    // index. The list names its type because the pointers are of different classes.
    for (auto* other : std::initializer_list<juce::Component*> { &editor->monitorButton, &editor->gainMeter, &editor->levelMeter,
                                                                 &editor->orderDisplay, editor.get() })
        EXPECT_EQ (editor->getControlParameterIndex (*other), -1);
}

TEST_F (BrimsoltaEditorTest, TypedTextReachesTheParameters)
{
    struct Case { juce::Slider& slider; const char* parameterID; juce::String text; float expected; };

    // Azimuth wraps round, 270 - 360 = -90 and 190 - 360 = -170, while the other sliders stop at
    // their ends: 150% becomes 100 and -95 becomes -90. 45.04 goes to the nearest step of 0.1. A 1
    // with 400 zeros is beyond the largest double, about 1.8e308, and must end as 0; the row
    // before leaves 45, so that 0 is no leftover.
    const Case cases[] = {
        { editor->azimuthSlider, "virtualMicAzimuth", "270", -90.0f },
        { editor->azimuthSlider, "virtualMicAzimuth", "+ 190" + degreeSign, -170.0f },
        { editor->azimuthSlider, "virtualMicAzimuth", "45.04", 45.0f },
        { editor->azimuthSlider, "virtualMicAzimuth", "1" + juce::String::repeatedString ("0", 400), 0.0f },
        { editor->frequencySlider, "bandCentre", "1500 Hz", 1500.0f },
        { editor->thresholdSlider, "threshold", "-12.5", -12.5f },
        { editor->ratioSlider, "ratio", "8 : 1", 8.0f },
        { editor->focusSlider, "virtualMicFocus", "150%", 100.0f },
        { editor->elevationSlider, "virtualMicElevation", "-95", -90.0f },
    };

    for (const auto& c : cases)
    {
        auto* box = textBoxOf (c.slider);
        ASSERT_NE (box, nullptr) << c.text;
        EXPECT_TRUE (box->isEditable()) << c.text;

        box->setText (c.text, juce::sendNotificationSync);
        EXPECT_NEAR (value (c.parameterID), c.expected, 1.0e-4) << c.text;
    }
}

// Clockwise lowers the value: a quarter turn left of the top is +90, right of it -90.
TEST_F (BrimsoltaEditorTest, AzimuthKnobTurnsAgainstTheClock)
{
    auto& knob = editor->azimuthSlider;
    // The slider measures angles from the centre of its integer knob area.
    const auto area = knob.getLookAndFeel().getSliderLayout (knob).sliderBounds.toFloat();
    const auto centre = knob.getLookAndFeel().getSliderLayout (knob).sliderBounds.getCentre().toFloat();
    // Well off the centre, where a small shift would swing the angle, and still inside the knob
    // area.
    const auto radius = 0.4f * juce::jmin (area.getWidth(), area.getHeight());
    const auto top = centre.translated (0.0f, -radius);

    struct Case { juce::Point<float> to; float expected; const char* name; };
    const Case cases[] = {
        { centre.translated (-radius, 0.0f), 90.0f, "left" },
        { centre.translated (radius, 0.0f), -90.0f, "right" },
    };

    for (const auto& c : cases)
    {
        // Pressing at the top already sets the angle, so the value must be 0 at once, also in the
        // second round, which starts from the 90 left by the first.
        knob.mouseDown (mouseAt (knob, top, top, false));
        EXPECT_NEAR (value ("virtualMicAzimuth"), 0.0f, 0.05f) << c.name;

        // The range of 360 degrees covers one turn, so a quarter turn is 90.
        knob.mouseDrag (mouseAt (knob, c.to, top, true));
        knob.mouseUp (mouseAt (knob, c.to, top, true));
        EXPECT_NEAR (value ("virtualMicAzimuth"), c.expected, 0.05f) << c.name;
    }

    // The drawn knob agrees: its value arc and thumb lie on the side the value says.
    const auto blueInHalf = [&] (float azimuth, bool leftHalf)
    {
        set ("virtualMicAzimuth", azimuth);
        const auto image = knob.createComponentSnapshot (knob.getLocalBounds());
        // Integer division drops the odd column at the right, which keeps both halves equally
        // wide: a width of 83 gives 41 and 41.
        const auto half = area.toNearestInt().withWidth (area.toNearestInt().getWidth() / 2);
        const auto side = leftHalf ? half : half.withX (half.getRight());
        return countPixels (image, near (vqk::ui::accentBlue, 40), side);
    };

    // A ratio rather than zero on the far side, as some blue may fall there.
    EXPECT_GT (blueInHalf (90.0f, true), 4 * blueInHalf (90.0f, false));
    EXPECT_GT (blueInHalf (-90.0f, false), 4 * blueInHalf (-90.0f, true));
}
