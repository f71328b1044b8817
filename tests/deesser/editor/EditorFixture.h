#pragma once

#include "BrimsoltaAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <memory>

namespace vqk::testing
{
    /** A Brimsolta editor on a real processor, made as createEditor makes it. */
    class BrimsoltaEditorTest  : public ::testing::Test
    {
    protected:
        float value (const juce::String& id) const
        {
            return processor.parameters.getRawParameterValue (id)->load();
        }

        void set (const juce::String& id, float newValue)
        {
            auto* parameter = processor.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (newValue));
        }

        /** The editable text box of a slider; null if it has none. */
        static juce::Label* textBoxOf (juce::Slider& slider)
        {
            for (auto* child : slider.getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    return label;

            return nullptr;
        }

        BrimsoltaAudioProcessor processor;
        std::unique_ptr<BrimsoltaAudioProcessorEditor> editor
            = std::make_unique<BrimsoltaAudioProcessorEditor> (processor, processor.parameters);
    };
}
