/*
 * Pins down the look-and-feel by three kinds of check: values read straight from its colours,
 * fonts and sizes, pixels probed in snapshots of real widgets, and drawing methods called
 * directly. Colours are compared exactly when read from the tables, but mostly with a tolerance
 * when read from a picture, where edges are smoothed. The snapshot tests depend on the layout
 * arithmetic of the sheet or footer to know where to look, so a change of cell size, spacing or
 * margin must be followed in the probe positions.
 */
#include <gtest/gtest.h>

#include "ComponentSnapshots.h"
#include "KitSheet.h"
#include "Palette.h"
#include "PixelProbes.h"
#include "ProductIdentity.h"
#include "QjLookAndFeel.h"

using namespace vqk::ui;
using namespace vqk::testing;

namespace
{
    juce::uint32 argb (juce::Colour c) { return c.getARGB(); }

    // The same grey that KitSheet paints: 0x42 is 66, and darker (0.3f) divides it by 1.3, giving
    // 50.8, cut to 50 or 0x32.
    const juce::Colour editorBackground (0xff323232);
}

TEST (Palette, ConstantsHaveTheirValues)
{
    EXPECT_EQ (argb (panelGrey), 0xff424242u);
    EXPECT_EQ (argb (outlineGrey), 0xff787878u);
    EXPECT_EQ (argb (textGrey), 0xffe4e4e4u);
    EXPECT_EQ (argb (accentBlue), 0xff56c2edu);
    EXPECT_EQ (argb (shadowBlack), 0x00000000u);
}

TEST (QjLookAndFeel, ColourTableAndScheme)
{
    QjLookAndFeel lookAndFeel;

    struct Case { int id; juce::uint32 expected; const char* name; };
    // The packed value is compared, so the hidden channels of a transparent colour count too:
    // 0x00424242 and 0x00000000 look alike but are different results here.
    const Case cases[] = {
        { juce::Slider::rotarySliderFillColourId, 0xff8ed6f3, "rotary fill" },
        { juce::TextButton::buttonOnColourId, 0xff373737, "button on" },
        { juce::ListBox::backgroundColourId, 0xff2f2f2f, "list box" },
        { juce::TextEditor::focusedOutlineColourId, 0xff9e9e9e, "focused outline" },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff787878, "menu highlight" },
        { juce::Slider::textBoxBackgroundColourId, 0x00424242, "value box" },
        { juce::ComboBox::backgroundColourId, 0x00000000, "combo box" },
        { juce::ToggleButton::tickDisabledColourId, 0xff000000, "tick disabled" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (argb (lookAndFeel.findColour (c.id)), c.expected) << c.name;

    EXPECT_EQ (argb (lookAndFeel.getCurrentColourScheme().getUIColour (QjLookAndFeel::ColourScheme::widgetBackground)), 0x99ffffffu);

    // The changed scheme entry is not applied to the colours the base class filled from it.
    juce::LookAndFeel_V4 framework;
    EXPECT_EQ (lookAndFeel.findColour (juce::ProgressBar::backgroundColourId), framework.findColour (juce::ProgressBar::backgroundColourId));
}

TEST (QjLookAndFeel, FontsComeFromTheEmbeddedTypeface)
{
    QjLookAndFeel lookAndFeel;

    ASSERT_NE (lookAndFeel.regularTypeface, nullptr);
    ASSERT_NE (lookAndFeel.boldTypeface, nullptr);
    EXPECT_EQ (lookAndFeel.currentTypeface, lookAndFeel.regularTypeface);
    EXPECT_EQ (lookAndFeel.regularTypeface->getName(), "Comfortaa");
    EXPECT_EQ (lookAndFeel.regularTypeface->getStyle(), "Regular");
    EXPECT_EQ (lookAndFeel.boldTypeface->getName(), "Comfortaa");
    EXPECT_EQ (lookAndFeel.boldTypeface->getStyle(), "Bold");

    // The title font draws with that very object (not a font looked up by its name), and so
    // does the smaller font the footer derives from it.
    EXPECT_EQ (lookAndFeel.titleFont.getTypefacePtr(), lookAndFeel.regularTypeface);
    EXPECT_EQ (lookAndFeel.titleFont.withHeight (24.0f).getTypefacePtr(), lookAndFeel.regularTypeface);
    EXPECT_FLOAT_EQ (lookAndFeel.titleFont.getHeight(), 36.0f);

    // Real glyphs, and not those of the default font.
    const auto outline = [] (const juce::Font& font)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, "Vqk", 0.0f, 0.0f);
        juce::Path path;
        glyphs.createPath (path);
        return path.getBounds();
    };

    EXPECT_FALSE (outline (lookAndFeel.titleFont).isEmpty());
    // Both fonts are 36 high, so a difference in the bounds comes from the glyph shapes and not
    // from the size.
    EXPECT_NE (outline (lookAndFeel.titleFont), outline (juce::Font (36.0f)));

    EXPECT_EQ (lookAndFeel.labelFont.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_TRUE (lookAndFeel.labelFont.isBold());
    EXPECT_FLOAT_EQ (lookAndFeel.labelFont.getHeight(), 15.0f);

    EXPECT_EQ (lookAndFeel.footerHeight, 40);
    EXPECT_EQ (argb (lookAndFeel.panelShadow.colour), 0x4c000000u);
    EXPECT_EQ (lookAndFeel.panelShadow.radius, 15);
    EXPECT_EQ (lookAndFeel.panelShadow.offset, juce::Point<int> (0, 5));
}

namespace
{
    // Calls the drawing method on its own look-and-feel directly, so that snapshots can show the
    // title bar without an editor around it.
    struct Footer  : juce::Component
    {
        Footer (int width, int height)
        {
            setSize (width, height);
        }

        void paint (juce::Graphics& g) override
        {
            lookAndFeel.drawTitleBar (g, getLocalBounds(), productTitle);
        }

        QjLookAndFeel lookAndFeel;
    };
}

// The tag ends at the middle of the area reduced by 10 at each side, the title starts there,
// and all three texts stand on the bottom edge reduced by 5 (the tag 2 px lower).
TEST (QjLookAndFeel, FooterTextsMeetInTheMiddle)
{
    // The middle follows from the width in whole pixels: 375 less 10 at each side is 355, half of
    // that is 177, and 10 + 177 = 187. For 350 it is 10 + 165 = 175.
    struct Case { int width, height, middle; };

    for (const auto& c : { Case { 375, 200, 187 }, Case { 350, 410, 175 } })
    {
        Footer footer (c.width, c.height);
        const auto image = saveSnapshot (footer, "kit_footer_" + juce::String (c.width) + "x" + juce::String (c.height));
        const auto where = juce::String (c.width) + " x " + juce::String (c.height);

        EXPECT_EQ (image.getPixelAt (c.width / 2, 10), editorBackground) << where;

        // The texts are told apart by colour alone, so these boxes enclose all pixels close to the
        // blue and to the grey, wherever they lie in the picture.
        const auto tag = boundsOfPixels (image, near (accentBlue, 40));
        const auto greyText = boundsOfPixels (image, near (outlineGrey, 30));

        ASSERT_FALSE (tag.isEmpty()) << where;
        ASSERT_FALSE (greyText.isEmpty()) << where;
        EXPECT_LE (tag.getRight(), c.middle + 1) << where;
        EXPECT_GT (tag.getWidth(), 40) << where;
        EXPECT_GE (greyText.getX(), c.middle - 1) << where;
        // The right margin is 10, and one more pixel is allowed for smoothed edges: at width 375
        // the grey may reach 366.
        EXPECT_LE (greyText.getRight(), c.width - 9) << where;
        // For a height of 200 the tag must end between 194 and 198, and the grey text between 186
        // and 196.
        EXPECT_GE (tag.getBottom(), c.height - 6) << where;
        EXPECT_LE (tag.getBottom(), c.height - 3 + 1) << where;
        EXPECT_LE (greyText.getBottom(), c.height - 5 + 1) << where;
        EXPECT_GE (greyText.getBottom(), c.height - 14) << where;
    }
}

TEST (QjLookAndFeel, TextButtonsAndTickBoxes)
{
    KitSheet sheet (90, 30);

    // A disabled button is drawn at half alpha over the background.
    struct ButtonCase { const char* text; bool on, enabled; juce::Colour background; };
    // Expected greys: panelGrey is 66, the pressed-in one about 66 / 1.2 = 55, and the disabled
    // one about 58, halfway between 66 and the background's 50. The probe's tolerance of 3 still
    // separates the first from the other two.
    const ButtonCase buttons[] = {
        { "Normal", false, true, panelGrey },
        { "On", true, true, panelGrey.darker (0.2f) },
        { "Disabled", false, false, editorBackground.overlaidWith (panelGrey.withAlpha (0.5f)) },
    };

    for (const auto& b : buttons)
    {
        auto& button = sheet.add (std::make_unique<juce::TextButton> (b.text));
        button.setToggleState (b.on, juce::dontSendNotification);
        button.setEnabled (b.enabled);
    }

    // Added after the three buttons, so the boxes are cells 3 (unticked) and 4 (ticked) in the
    // probes below.
    for (const auto ticked : { false, true })
    {
        auto& box = sheet.add (std::make_unique<juce::ToggleButton> (ticked ? "Ticked" : "Unticked"));
        box.setToggleState (ticked, juce::dontSendNotification);
    }

    const auto image = saveSnapshot (sheet, "kit_buttons", 2.0f);

    // A background spot left of the text, clear of the rounded corners.
    for (int i = 0; i < 3; ++i)
    {
        // Cell 0 starts at (10, 10), so its spot is (15, 25), which is (30, 50) in the picture at
        // scale 2.
        const auto spot = (sheet.cellBounds (i).getPosition() + juce::Point<int> (5, 15)) * 2;
        EXPECT_TRUE (isNear (image.getPixelAt (spot.x, spot.y), buttons[i].background, 3)) << buttons[i].text;
    }

    // An unticked box is only a white frame; a ticked one is filled, brightest at its centre.
    // The framework's toggle button puts a 16.5 px box 4 px from its left edge.
    const auto boxCentre = [&sheet] (int i)
    {
        const auto cell = sheet.cellBounds (i);
        // Cell 3 starts at x = 10 + 3 * 100 = 310, so its box centre is 322.25, or 644.5 in the
        // picture before rounding.
        return juce::Point<int> (juce::roundToInt (((float) cell.getX() + 4.0f + 16.5f / 2.0f) * 2.0f), cell.getCentreY() * 2);
    };

    EXPECT_TRUE (isNear (image.getPixelAt (boxCentre (3).x, boxCentre (3).y), editorBackground, 3));
    // The box ends 20.5 px into the cell; the 24 px strip holds all of it and keeps the caption
    // out of the count.
    EXPECT_GT (countPixels (image, near (juce::Colours::white, 40), sheet.cellBounds (3).withWidth (24) * 2), 40);
    EXPECT_TRUE (isNear (image.getPixelAt (boxCentre (4).x, boxCentre (4).y), juce::Colour (0xffa6def5), 10));
}

TEST (QjLookAndFeel, DrawsNothingWhereTheRulesSaySo)
{
    QjLookAndFeel lookAndFeel;

    // Runs one drawing call on a cleared 40 x 40 image and returns how many pixels it touched; a
    // result of 0 means that nothing visible was drawn.
    const auto inked = [] (const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        draw (g);
        return countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 0; });
    };

    // The last two arguments are mouse-over and dragging: dragging alone draws nothing, hovering
    // draws the grip.
    EXPECT_EQ (inked ([&] (juce::Graphics& g) { lookAndFeel.drawCornerResizer (g, 40, 40, false, true); }), 0);
    EXPECT_GT (inked ([&] (juce::Graphics& g) { lookAndFeel.drawCornerResizer (g, 40, 40, true, false); }), 100);

    juce::TextEditor editor;
    editor.setBounds (0, 0, 40, 40);
    EXPECT_GT (inked ([&] (juce::Graphics& g) { lookAndFeel.drawTextEditorOutline (g, 40, 40, editor); }), 40);
    editor.setEnabled (false);
    EXPECT_EQ (inked ([&] (juce::Graphics& g) { lookAndFeel.drawTextEditorOutline (g, 40, 40, editor); }), 0);
}

TEST (QjLookAndFeel, TabButtonsShareTheBarWidth)
{
    QjLookAndFeel lookAndFeel;
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setLookAndFeel (&lookAndFeel);
    bar.setBounds (0, 0, 100, 30);

    for (const auto* name : { "A", "B", "C" })
        bar.addTab (name, panelGrey, -1);

    // The three tabs share 100 px: 100 / 3 is 33 in whole numbers, whatever the length of their
    // names.
    EXPECT_EQ (lookAndFeel.getTabButtonBestWidth (*bar.getTabButton (0), 30), 33);
    bar.setLookAndFeel (nullptr);
}
