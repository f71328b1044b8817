/*
 * Runs a table of focus places and keys against an editor window, with a scratch desktop catching
 * the pictures. Each round clears the pictures, moves the focus, presses the key and compares the
 * peer's answer, the number of files and the text with the table.
 */
#include "ScreenshotKeyCases.h"

#include "ScratchDesktop.h"

#include <gtest/gtest.h>

namespace vqk::testing
{

void expectAltSSavesWhereverTheFocusIs (KeysThroughPeer& window, juce::Slider& withTextBox,
                                        const std::vector<FocusPlace>& otherPlaces)
{
    using juce::ModifierKeys;

    ScratchDesktop desktop;

    const juce::KeyPress altS ('s', ModifierKeys::altModifier, 's');
    const juce::KeyPress ctrlAltS ('s', ModifierKeys::altModifier | ModifierKeys::ctrlModifier, 's');
    const juce::KeyPress s ('s', 0, 's');

    juce::TextEditor* editing = nullptr;
    const FocusPlace textBox { "the text box", [&] { editing = window.editTextBox (withTextBox); } };
    const FocusPlace nothing { "nothing focused", [&] { window.focusNothing(); } };

    // Holds the place by reference, so the places must outlive the table; the address also
    // identifies the text box below.
    struct Case { const FocusPlace& place; juce::KeyPress key; bool saves; bool types; };
    std::vector<Case> cases {
        { textBox, altS,     true,  false },
        { textBox, s,        false, true },
        { textBox, ctrlAltS, false, true },
        { nothing, altS,     true,  false },
        { nothing, s,        false, false },
    };

    for (const auto& place : otherPlaces)
        cases.push_back ({ place, altS, true, false });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.place.first) + ", " + c.key.getTextDescription());
        desktop.screenshotFolder().deleteRecursively();

        // Only the text box's place sets this again, so no pointer from an earlier round is used.
        editing = nullptr;
        c.place.second();

        if (&c.place == &textBox)
        {
            ASSERT_NE (editing, nullptr);
        }

        const auto textBefore = editing != nullptr ? editing->getText() : juce::String();

        // A key that neither saves nor types must come back unused.
        EXPECT_EQ (window.press (c.key), c.saves || c.types);
        EXPECT_EQ (desktop.screenshotFolder().getNumberOfChildFiles (juce::File::findFiles), c.saves ? 3 : 0);

        if (editing != nullptr)
        {
            // Typing replaces the text, which starts out selected.
            EXPECT_EQ (editing->getText(), c.types ? "s" : textBefore);
        }

        // Discards the typed text, so the next round starts from the slider's own value.
        withTextBox.hideTextBox (true);
    }
}

} // namespace vqk::testing
