#include "QjLookAndFeel.h"

#include "EmbeddedUiData.h"
#include "Palette.h"
#include "ProductIdentity.h"

using namespace vqk::ui;

namespace
{
    juce::Font titleFontOn (const juce::Typeface::Ptr& typeface)
    {
        // Built on the typeface object itself: a font that names the family would look for an
        // installed font of that name and draw a substitute.
        if (typeface == nullptr)
            return juce::Font (36.0f);

        return juce::Font (typeface).withHeight (36.0f);
    }
}

QjLookAndFeel::QjLookAndFeel()
    : regularTypeface (createDisplayTypeface (DisplayFace::regular)),
      boldTypeface (createDisplayTypeface (DisplayFace::bold)),
      currentTypeface (regularTypeface),
      titleFont (titleFontOn (currentTypeface)),
      labelFont (15.0f, juce::Font::bold),
      panelShadow (shadowBlack.withAlpha (0.3f), 15, { 0, 5 })
{
    // The scheme is not applied again: only drawing that reads this entry itself sees it.
    getCurrentColourScheme().setUIColour (ColourScheme::widgetBackground, juce::Colours::white.withAlpha (0.6f));

    setPaletteColours();
}

QjLookAndFeel::~QjLookAndFeel() = default;

void QjLookAndFeel::setPaletteColours()
{
    using namespace juce;

    const auto transparentPanel = panelGrey.withAlpha (0.0f);

    setColour (Slider::thumbColourId, accentBlue);
    setColour (Slider::trackColourId, accentBlue);
    setColour (Slider::backgroundColourId, outlineGrey);
    setColour (Slider::rotarySliderFillColourId, Colour (0xff8ed6f3));
    setColour (Slider::rotarySliderOutlineColourId, outlineGrey);
    setColour (Slider::textBoxBackgroundColourId, transparentPanel);
    setColour (Slider::textBoxHighlightColourId, transparentPanel);
    setColour (Slider::textBoxOutlineColourId, transparentPanel);
    setColour (Slider::textBoxTextColourId, textGrey);
    setColour (ComboBox::outlineColourId, outlineGrey);
    setColour (ComboBox::backgroundColourId, shadowBlack.withAlpha (0.0f));
    setColour (ComboBox::buttonColourId, Colours::black);
    setColour (ComboBox::textColourId, textGrey);
    setColour (TextButton::buttonOnColourId, panelGrey.darker (0.2f));
    setColour (TextButton::buttonColourId, panelGrey);
    setColour (TextButton::textColourOnId, textGrey);
    setColour (TextButton::textColourOffId, textGrey);
    setColour (TabbedComponent::outlineColourId, transparentPanel);
    setColour (TabbedButtonBar::tabOutlineColourId, transparentPanel);
    setColour (TabbedButtonBar::frontOutlineColourId, accentBlue);
    setColour (ResizableWindow::backgroundColourId, panelGrey);
    setColour (TextEditor::backgroundColourId, panelGrey);
    setColour (TextEditor::focusedOutlineColourId, outlineGrey.brighter (0.4f));
    setColour (TextEditor::outlineColourId, outlineGrey);
    setColour (TextEditor::highlightColourId, accentBlue);
    setColour (ToggleButton::tickColourId, accentBlue);
    setColour (PopupMenu::backgroundColourId, panelGrey);
    setColour (PopupMenu::highlightedBackgroundColourId, panelGrey.brighter (0.4f));
    setColour (PopupMenu::textColourId, textGrey);
    setColour (ToggleButton::tickDisabledColourId, Colours::black);
    setColour (ToggleButton::textColourId, textGrey);
    setColour (Label::textColourId, textGrey);
    setColour (ListBox::backgroundColourId, panelGrey.darker (0.4f));
}

//==============================================================================
void QjLookAndFeel::drawTitleBar (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title) const
{
    g.setColour (panelGrey.darker (0.3f));
    g.fillRect (area.toFloat());
    drawTitleText (g, area, title);
}

void QjLookAndFeel::drawTitleText (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title) const
{
    const juce::Rectangle<int> inner (area.getX() + 10, area.getY() + 5,
                                      juce::jmax (0, area.getWidth() - 20), juce::jmax (0, area.getHeight() - 10));
    const auto half = inner.getWidth() / 2;

    g.setColour (outlineGrey);
    g.setFont (juce::Font (15.0f));
    g.drawText (productVersion, inner, juce::Justification::bottomRight, false);

    // The tag ends at the middle and sits 2 px lower than the other texts.
    g.setColour (accentBlue);
    g.setFont (titleFont);
    g.drawText ("Vqk", inner.withWidth (half).expanded (0, 2), juce::Justification::bottomRight, false);

    g.setColour (outlineGrey);
    g.setFont (titleFont.withHeight (24.0f));
    g.drawText (title, inner.withTrimmedLeft (half), juce::Justification::bottomLeft, false);
}

void QjLookAndFeel::drawPanelShadow (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize) const
{
    juce::Path panel;
    panel.addRoundedRectangle (area.toFloat(), cornerSize);
    panelShadow.drawForPath (g, panel);
}

//==============================================================================
void QjLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    constexpr float cornerSize = 8.0f;
    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f);

    auto baseColour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                                      .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    if (shouldDrawButtonAsDown || shouldDrawButtonAsHighlighted)
        baseColour = baseColour.contrasting (shouldDrawButtonAsDown ? 0.2f : 0.05f);

    const auto flatOnLeft = button.isConnectedOnLeft();
    const auto flatOnRight = button.isConnectedOnRight();

    g.setColour (baseColour);

    if (flatOnLeft || flatOnRight)
    {
        juce::Path path;
        path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                                  cornerSize, cornerSize,
                                  ! flatOnLeft, ! flatOnRight, ! flatOnLeft, ! flatOnRight);
        g.fillPath (path);
        g.setColour (button.findColour (juce::ComboBox::outlineColourId));
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }
    else
    {
        g.fillRoundedRectangle (bounds, cornerSize);
        g.setColour (button.findColour (juce::ComboBox::outlineColourId));
        g.drawRoundedRectangle (bounds, cornerSize, 0.5f);
    }
}

void QjLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    const auto yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const auto cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);

    auto leftIndent = 2, rightIndent = 2;

    if (! button.getProperties().contains ("fullTextWidth"))
    {
        leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
        rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    }

    const auto textWidth = button.getWidth() - leftIndent - rightIndent;

    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2,
                          juce::Justification::centred, 2);
}

void QjLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                 bool ticked, bool, bool, bool)
{
    const juce::Rectangle<float> box (x, y, w, h);
    constexpr float cornerSize = 4.0f;

    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (box, cornerSize, 1.0f);

    if (! ticked)
        return;

    const auto tick = component.findColour (juce::ToggleButton::tickColourId);
    g.setColour (tick);
    g.drawRoundedRectangle (box, cornerSize, 1.0f);
    g.fillRoundedRectangle (box, cornerSize);

    // The gradient's outer point lies at the top edge of the component, not of the box.
    g.setGradientFill (juce::ColourGradient (tick.brighter (0.9f), box.getCentreX(), box.getCentreY(),
                                             tick, x + w, 0.0f, true));
    g.fillRoundedRectangle (box, cornerSize);
}

void QjLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& textEditor)
{
    if (dynamic_cast<juce::AlertWindow*> (textEditor.getParentComponent()) != nullptr || ! textEditor.isEnabled())
        return;

    const auto focused = textEditor.hasKeyboardFocus (true) && ! textEditor.isReadOnly();
    g.setColour (textEditor.findColour (focused ? juce::TextEditor::focusedOutlineColourId
                                                : juce::TextEditor::outlineColourId));

    const auto cornerSize = juce::jmin ((float) width / 2.0f, (float) height / 2.0f, 8.0f);
    g.drawRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, cornerSize, 0.5f);
}

void QjLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool)
{
    if (! isMouseOver)
        return;

    const auto width = (float) w, height = (float) h;
    const auto thickness = juce::jmin (width, height) * 0.075f;

    for (float i = 0.0f; i < 1.0f; i += 0.3f)
    {
        g.setColour (juce::Colour (0xffd3d3d3));
        g.drawLine (width * i, height + 1.0f, width + 1.0f, height * i, thickness);
        g.setColour (juce::Colour (0xff555555));
        g.drawLine (width * i + thickness, height + 1.0f, width + 1.0f, height * i + thickness, thickness);
    }
}

//==============================================================================
int QjLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int)
{
    if (auto* bar = button.findParentComponentOfClass<juce::TabbedButtonBar>())
        if (const auto numTabs = bar->getNumTabs(); numTabs > 0)
            return bar->getWidth() / numTabs;

    return 50;
}

void QjLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    juce::Path shape;
    createTabButtonShape (button, shape, isMouseOver, isMouseDown);

    const auto area = button.getActiveArea();
    shape.applyTransform (juce::AffineTransform::translation ((float) area.getX(), (float) area.getY()));

    // The round tab's stroke reaches past the button's edge.
    button.setPaintingIsUnclipped (true);

    fillTabButtonShape (button, g, shape, isMouseOver, isMouseDown);
    drawTabButtonText (button, g, isMouseOver, isMouseDown);
}

void QjLookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int)
{
}

void QjLookAndFeel::createTabButtonShape (juce::TabBarButton& button, juce::Path& path, bool, bool)
{
    const auto area = button.getActiveArea();
    const auto radius = 0.49f * (float) juce::jmin (area.getWidth(), area.getHeight());

    // A little more than a full turn, so that the closed circle has no visible seam.
    path.addCentredArc ((float) area.getWidth() / 2.0f, (float) area.getHeight() / 2.0f, radius, radius,
                        0.0f, 0.0f, 6.4f, true);
    path.closeSubPath();
}

void QjLookAndFeel::fillTabButtonShape (juce::TabBarButton& button, juce::Graphics& g, const juce::Path& path, bool, bool)
{
    const auto isFrontTab = button.isFrontTab();
    const auto background = button.getTabBackgroundColour();

    g.setColour (isFrontTab ? background : background.withMultipliedAlpha (0.9f));
    g.fillPath (path);

    g.setColour (button.findColour (isFrontTab ? juce::TabbedButtonBar::frontOutlineColourId
                                               : juce::TabbedButtonBar::tabOutlineColourId,
                                    false)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.strokePath (path, juce::PathStrokeType (isFrontTab ? 1.0f : 0.5f));
}
