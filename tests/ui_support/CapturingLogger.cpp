/*
 * Makes itself the current logger when constructed, collects what is logged and puts the previous
 * logger back when destroyed.
 */
#include "CapturingLogger.h"

namespace vqk::testing
{

CapturingLogger::CapturingLogger()
    : previous (juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger (this);
}

CapturingLogger::~CapturingLogger()
{
    juce::Logger::setCurrentLogger (previous);
}

void CapturingLogger::logMessage (const juce::String& message)
{
    messages.add (message);
}

} // namespace vqk::testing
