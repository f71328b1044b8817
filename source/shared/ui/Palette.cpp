#include "Palette.h"

namespace vqk::ui
{
// One translation unit, so these are initialised in the order they are written.
const juce::Colour panelGrey { 0xff424242 };
const juce::Colour outlineGrey = panelGrey.brighter (0.4f);
const juce::Colour textGrey = outlineGrey.brighter (4.0f);
const juce::Colour accentBlue { 0xff56c2ed };
const juce::Colour shadowBlack { 0x00000000 };
}
