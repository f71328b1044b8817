#include <gtest/gtest.h>

#include "ComponentSnapshots.h"
#include "KitSheet.h"
#include "MethodImageDraw.h"
#include "Palette.h"
#include "PixelProbes.h"

using namespace vqk::testing;

namespace
{
    /** Any pixel drawn in accentBlue, anti-aliased edges included. */
    bool isInk (juce::Colour c)
    {
        return c.getAlpha() > 60 && isNear (c.withAlpha (1.0f), vqk::ui::accentBlue, 40);
    }

    juce::Image pictureOf (int method, int width = 270, int height = 110)
    {
        MethodImageDraw picture;
        picture.setSize (width, height);
        picture.methodIndex = method;
        return picture.createComponentSnapshot (picture.getLocalBounds());
    }

    juce::Rectangle<int> inkBounds (const juce::Image& image)
    {
        return boundsOfPixels (image, isInk);
    }
}

// The shapes at 270 x 110: c = 82.5 and the centre (135, 55).
TEST (MethodImageDraw, EachMethodFillsItsOwnShapes)
{
    struct Case
    {
        int method;
        juce::Rectangle<float> expected;  // the shapes' outer edges, strokes included
        const char* name;
    };

    const Case cases[] = {
        // Thin circles from 52.5 to 217.5 across, all three 13.75 to 96.25 down; the thick
        // middle one reaches 2 px further up and down.
        { 0, { 51.5f, 11.75f, 167.0f, 86.5f }, "cardioid decode" },
        // The headband's ends and the cups' outer edges at 135 -/+ (41.25 + 2), the band's
        // top 2 px above 55 - 41.25, the cups' bottom at 55 + 41.25.
        { 3, { 91.75f, 11.75f, 86.5f, 84.5f }, "binaural" },
    };

    for (const auto& c : cases)
    {
        const auto found = inkBounds (pictureOf (c.method)).toFloat();
        EXPECT_NEAR (found.getX(), c.expected.getX(), 1.5f) << c.name;
        EXPECT_NEAR (found.getY(), c.expected.getY(), 1.5f) << c.name;
        EXPECT_NEAR (found.getRight(), c.expected.getRight(), 1.5f) << c.name;
        EXPECT_NEAR (found.getBottom(), c.expected.getBottom(), 1.5f) << c.name;
    }

    for (const auto method : { 1, 2 })
    {
        const auto found = inkBounds (pictureOf (method)).toFloat();
        const auto halfWidth = 82.5f * std::sin (juce::MathConstants<float>::pi / 4.0f);
        EXPECT_NEAR (found.getX(), 135.0f - halfWidth - 1.0f, 1.5f) << method;
        EXPECT_NEAR (found.getRight(), 135.0f + halfWidth + 1.0f, 1.5f) << method;
        EXPECT_NEAR (found.getY(), 92.8125f - 82.5f - 2.0f, 1.5f) << method;
        EXPECT_LT (found.getBottom(), 72.0f) << "the caption ends inside its box, method " << method;
    }
}

TEST (MethodImageDraw, UhjPicturesDifferOnlyInTheirCaption)
{
    const auto iir = pictureOf (1);
    const auto fir = pictureOf (2);
    const juce::Rectangle<int> captionBox (67, 16, 137, 57);

    auto differentOutside = 0, differentInside = 0;

    for (int y = 0; y < iir.getHeight(); ++y)
        for (int x = 0; x < iir.getWidth(); ++x)
            if (iir.getPixelAt (x, y) != fir.getPixelAt (x, y))
                ++(captionBox.contains (x, y) ? differentInside : differentOutside);

    EXPECT_EQ (differentOutside, 0);
    EXPECT_GT (differentInside, 20);

    // The caption is centred in (67.5, 16.5, 135, 55).
    const auto caption = boundsOfPixels (iir, isInk, { 100, 30, 70, 30 });
    ASSERT_FALSE (caption.isEmpty());
    EXPECT_NEAR (caption.getCentreX(), 135, 2);
    EXPECT_NEAR (caption.getCentreY(), 44, 3);
}

TEST (MethodImageDraw, ValuesOutsideTheFourMethodsDrawNothing)
{
    for (const auto method : { -1, 4, 100 })
        EXPECT_EQ (countPixels (pictureOf (method), [] (juce::Colour c) { return c.getAlpha() > 0; }), 0) << method;
}

TEST (MethodImageDraw, TheSmallerSideSetsTheSize)
{
    struct Case { int width, height; float c; };
    const Case cases[] = { { 400, 100, 75.0f }, { 160, 100, 75.0f }, { 270, 110, 82.5f }, { 100, 300, 75.0f } };

    for (const auto& c : cases)
    {
        // The thick circle is c high; the three circles span 2c and stay inside the
        // component while it is at least 1.5 times as wide as high.
        const auto found = inkBounds (pictureOf (0, c.width, c.height)).toFloat();
        const auto wide = c.width * 2 >= c.height * 3;

        EXPECT_NEAR (found.getHeight(), c.c + 4.0f, 2.0f) << c.width << " x " << c.height;
        EXPECT_NEAR (found.getWidth(), wide ? 2.0f * c.c + 2.0f : (float) c.width, 2.0f) << c.width << " x " << c.height;
        EXPECT_NEAR (found.getCentreX(), (float) c.width / 2.0f, 1.0f) << c.width << " x " << c.height;
        EXPECT_NEAR (found.getCentreY(), (float) c.height / 2.0f, 1.0f) << c.width << " x " << c.height;
    }
}

TEST (MethodImageDraw, SheetOfAllFourPictures)
{
    KitSheet sheet (270, 110);

    for (int method = 0; method < 4; ++method)
        sheet.add (std::make_unique<MethodImageDraw>()).methodIndex = method;

    const auto image = saveSnapshot (sheet, "tarvelune_method_pictures", 2.0f);

    for (int method = 0; method < 4; ++method)
        EXPECT_GT (countPixels (image, isInk, sheet.cellBounds (method) * 2), 500) << method;
}
