#pragma once

/** A test's main thread is the message thread, but nothing runs its message loop. */
namespace vqk::testing
{
    /** Delivers every message that is waiting on the message thread's queue (what a host's
        loop would have done by now) and returns at once when there is none. */
    void dispatchPendingMessages();
}
