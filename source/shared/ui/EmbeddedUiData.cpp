#include "EmbeddedUiData.h"

#include <UiResources.h>

namespace vqk::ui
{

juce::Typeface::Ptr createDisplayTypeface (DisplayFace face)
{
    const auto* file = uiResources::find (face == DisplayFace::bold ? "Comfortaa-Bold.ttf"
                                                                    : "Comfortaa-Regular.ttf");

    if (file == nullptr)
        return nullptr;

    auto typeface = juce::Typeface::createSystemTypefaceFor (file->data, file->size);

    // The framework hands out a nameless typeface without glyphs when the data is no font.
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;

    return typeface;
}

juce::Image loadOrderBadgePicture()
{
    if (const auto* file = uiResources::find ("order_badge.png"))
        return juce::ImageFileFormat::loadFrom (file->data, file->size);

    return {};
}

} // namespace vqk::ui
