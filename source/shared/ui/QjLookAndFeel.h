#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look-and-feel that both plug-ins' editors draw with: the palette in the colour table,
    hollow-ring sliders and knobs, rounded buttons, round tabs, and what the editors lay out
    and paint with (fonts, footer height, panel shadow, the background and footer helpers).

    Each owner holds its own instance by value. The product title is passed to the footer
    helpers by the caller; the version text comes from vqk::ui::productVersion, which each
    deliverable defines (see ProductIdentity.h).

    Sliders ask for from-centre drawing by carrying a component property, whose presence
    alone counts: "FromCentre" or "fromCentre" on linear sliders, "fromCentre" on knobs.
*/
class QjLookAndFeel  : public juce::LookAndFeel_V4
{
public:
    QjLookAndFeel();
    ~QjLookAndFeel() override;

    /** Both display faces are made from the embedded font data, never from installed fonts.
        The look-and-feel itself never draws with the bold one. */
    const juce::Typeface::Ptr regularTypeface, boldTypeface;
    const juce::Typeface::Ptr currentTypeface;

    /** currentTypeface at height 36; the default sans-serif font at 36 should the embedded
        data ever fail to load. */
    const juce::Font titleFont;

    /** Default sans-serif, bold, 15: the editors' control captions. */
    const juce::Font labelFont;

    /** The strip the editors keep free at their bottom edge for the footer. */
    const int footerHeight = 40;

    /** Black at alpha 0.3, radius 15, offset (0, 5). */
    const juce::DropShadow panelShadow;

    /** Fills area with panelGrey darkened by 0.3 and writes the footer along its bottom. */
    void drawTitleBar (juce::Graphics&, juce::Rectangle<int> area, const juce::String& title) const;

    /** Writes the version, the maker's tag and the title along the bottom of area. */
    void drawTitleText (juce::Graphics&, juce::Rectangle<int> area, const juce::String& title) const;

    /** Draws only the drop shadow of a rounded panel; the caller fills the panel afterwards. */
    void drawPanelShadow (juce::Graphics&, juce::Rectangle<int> area, float cornerSize) const;

    /** Track thickness, thumb diameter and the distance from the thumb's centre at which
        the track stops, for a slider of that style and size. */
    struct SliderMetrics
    {
        float track, thumb, gap;
    };

    static SliderMetrics sliderMetrics (bool horizontal, int width, int height) noexcept;

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled,
                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;
    void createTabButtonShape (juce::TabBarButton&, juce::Path&, bool isMouseOver, bool isMouseDown) override;
    void fillTabButtonShape (juce::TabBarButton&, juce::Graphics&, const juce::Path&,
                             bool isMouseOver, bool isMouseDown) override;

private:
    void setPaletteColours();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QjLookAndFeel)
};
