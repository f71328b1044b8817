/*
 * Checks the order badge in two ways: through the picture it keeps ready-made, and through a
 * snapshot of live badges showing different numbers. The second test compares the white pixels
 * found in each cell with the outline of the same text laid out in the badge's own font. Positions
 * are computed in component pixels and multiplied by the snapshot scale before they are compared.
 */
#include <gtest/gtest.h>

#include "ComponentSnapshots.h"
#include "KitSheet.h"
#include "OrderDisplay.h"
#include "PixelProbes.h"

using namespace vqk::testing;

TEST (OrderDisplay, BadgePictureIsFadedAndTransparentAround)
{
    const OrderDisplay display;
    const auto& picture = display.badgeImage;

    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getWidth(), 40);
    EXPECT_EQ (picture.getHeight(), 40);
    EXPECT_TRUE (picture.hasAlphaChannel());

    // Drawn at 80 % opacity: nothing is opaque, the body is nearly 0.8.
    EXPECT_EQ (countPixels (picture, [] (juce::Colour c) { return c.getAlpha() > 205; }), 0);
    // Full alpha is 255, so 80 % is 204; the limits 205 and 195 enclose that value with a little
    // room for rounding.
    EXPECT_GT (countPixels (picture, [] (juce::Colour c) { return c.getAlpha() > 195 && c.getBlue() > c.getRed() + 60; }), 300);

    for (const auto& corner : { juce::Point<int> (0, 0), juce::Point<int> (39, 0), juce::Point<int> (39, 39) })
        EXPECT_EQ (picture.getPixelAt (corner.x, corner.y).getAlpha(), 0);
}

TEST (OrderDisplay, OrderIsWrittenCentredInTheBoldFace)
{
    constexpr float scale = 4.0f;
    KitSheet sheet (30, 30);

    const int orders[] = { 1, 7, 10 };
    // Borrowed pointers in the same sequence as orders; the sheet owns the badges.
    std::vector<OrderDisplay*> badges;

    for (const auto order : orders)
    {
        auto& badge = sheet.add (std::make_unique<OrderDisplay>());
        badge.order = order;
        badges.push_back (&badge);
    }

    const auto image = saveSnapshot (sheet, "kit_order_badges", scale);

    ASSERT_NE (badges[0]->badgeFont.getTypefacePtr(), nullptr);
    EXPECT_EQ (badges[0]->badgeFont.getTypefaceName(), "Comfortaa");
    EXPECT_EQ (badges[0]->badgeFont.getTypefaceStyle(), "Bold");
    EXPECT_FLOAT_EQ (badges[0]->badgeFont.getHeight(), 25.0f);

    for (size_t i = 0; i < badges.size(); ++i)
    {
        const auto text = juce::String (orders[i]);
        // At scale 4 the first cell, (10, 10, 30, 30), becomes (40, 40, 120, 120) in the picture,
        // and the search for white stays inside it.
        const auto cell = (badges[i]->getBounds() * scale).toNearestInt();
        const auto white = boundsOfPixels (image, [] (juce::Colour c) { return c.getRed() > 235 && c.getGreen() > 235; }, cell);

        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (badges[i]->badgeFont, text, 0.0f, 0.0f);
        juce::Path ink;
        glyphs.createPath (ink);
        // The width of the drawn outline, without the space around the glyphs, since the white
        // pixels show just the ink.
        const auto inkWidth = ink.getBounds().getWidth() * scale;

        ASSERT_FALSE (white.isEmpty()) << text;
        EXPECT_NEAR ((float) white.getWidth(), inkWidth, 2.5f * scale) << text;
        EXPECT_NEAR ((float) white.getCentreX(), (float) cell.getCentreX(), 2.0f * scale) << text;
        EXPECT_NEAR ((float) white.getCentreY(), (float) cell.getCentreY(), 3.0f * scale) << text;
    }
}
