#include "StoredParameterValues.h"

#include <cmath>

namespace storedParameterValues
{
bool readFiniteNumber (const juce::var& value, double& number)
{
    if (value.isInt() || value.isInt64() || value.isDouble())
    {
        number = (double) value;
        return std::isfinite (number);
    }

    if (! value.isString())
        return false;

    // The framework's reader, which does not depend on the locale, and which stops at the
    // first character that is not part of the number.
    const auto text = value.toString();
    auto position = text.getCharPointer().findEndOfWhitespace();
    const auto start = position;
    const auto parsed = juce::CharacterFunctions::readDoubleValue (position);

    if (position == start || ! position.findEndOfWhitespace().isEmpty() || ! std::isfinite (parsed))
        return false;

    number = parsed;
    return true;
}

void makeUsable (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idProperty ("id"), valueProperty ("value");

    for (auto child : state)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters.getParameter (child[idProperty].toString()));

        if (parameter == nullptr || ! child.hasProperty (valueProperty))
            continue;

        const auto& range = parameter->getNormalisableRange();
        double number = 0.0;

        if (readFiniteNumber (child[valueProperty], number))
        {
            number = juce::jlimit ((double) range.start, (double) range.end, number);
        }
        else
        {
            const auto current = parameter->getValue();
            number = parameter->convertFrom0to1 (std::isfinite (current) ? current : parameter->getDefaultValue());
        }

        child.setProperty (valueProperty, number, nullptr);
    }
}
}
