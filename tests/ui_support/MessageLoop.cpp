#include "MessageLoop.h"

#include <juce_events/juce_events.h>

namespace juce
{
    // The framework's own step of its message loop; the loop itself may not be run here,
    // because modal loops are not permitted.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace vqk::testing
{

void dispatchPendingMessages()
{
    JUCE_ASSERT_MESSAGE_THREAD

    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

} // namespace vqk::testing
