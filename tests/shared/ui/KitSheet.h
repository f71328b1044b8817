/*
 * Lays widgets out left to right in equal cells and owns them, so a test can fill a sheet and take
 * one snapshot of it. Adding a widget places it after the earlier ones and widens the sheet to
 * fit. Three 30 x 30 cells with spacing 10 give a sheet of 10 + 3 * 40 = 130 by 50.
 */
#pragma once

#include "Palette.h"
#include "QjLookAndFeel.h"

#include <memory>
#include <vector>

namespace vqk::testing
{
    /** A row of widgets of one size on the editors' background, drawn with a QjLookAndFeel,
        so that one picture shows several states side by side. */
    class KitSheet  : public juce::Component
    {
    public:
        KitSheet (int widthOfCells, int heightOfCells, int spacing = 10)
            : cellWidth (widthOfCells), cellHeight (heightOfCells), padding (spacing)
        {
            setLookAndFeel (&lookAndFeel);
            setOpaque (true);
        }

        ~KitSheet() override
        {
            setLookAndFeel (nullptr);
        }

        template <typename ComponentType>
        ComponentType& add (std::unique_ptr<ComponentType> widget)
        {
            /* Taken before the move below, which leaves widget null; the reference stays valid
               while the sheet lives. */
            auto& added = *widget;
            const auto index = (int) cells.size();
            addAndMakeVisible (added);
            added.setBounds (cellBounds (index));
            cells.push_back (std::move (widget));
            setSize (padding + (index + 1) * (cellWidth + padding), cellHeight + 2 * padding);
            return added;
        }

        juce::Rectangle<int> cellBounds (int index) const
        {
            return { padding + index * (cellWidth + padding), padding, cellWidth, cellHeight };
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (vqk::ui::panelGrey.darker (0.3f));
        }

        /* Declared before cells and so destroyed after them: the widgets never outlive the look
           they draw with. */
        QjLookAndFeel lookAndFeel;

    private:
        const int cellWidth, cellHeight, padding;
        std::vector<std::unique_ptr<juce::Component>> cells;
    };
}
