#pragma once

/** Counts the heap allocations and releases that one thread makes while counting is armed,
    for checks that code on the audio thread never allocates or frees.

    Linking `vqk_allocation_counter` replaces the C allocator of the whole test binary
    (malloc, calloc, realloc, free and the aligned forms) by forwarders that count; C++'s
    operators new and delete reach it through the C++ runtime, and the framework's own heap
    blocks call it directly, so both are seen. Under AddressSanitizer and ThreadSanitizer,
    which bring allocators of their own, the sanitizer's allocation hooks count instead. Give
    a check that uses it a test executable of its own, so that no other test runs on the
    replaced allocator.

    Only the thread that armed the counting is counted: threads that the code under test
    owns (loaders, timers) may allocate as they like.

    @code
        const auto counts = allocationCounter::countDuring ([&] { processor.processBlock (buffer, midi); });
        EXPECT_EQ (counts.allocations, 0);
    @endcode
*/
namespace allocationCounter
{
    struct Counts
    {
        long allocations = 0;   ///< malloc, calloc, realloc, aligned forms, and new through them
        long releases = 0;      ///< free of a non-null pointer, and delete through it
    };

    /** Starts counting on the calling thread from zero. */
    void arm() noexcept;

    /** Stops counting on the calling thread and returns what was counted since arm(). */
    Counts disarm() noexcept;

    /** False when this build has no way to count (then every count is zero). */
    bool isAvailable() noexcept;

    /** Runs function with counting armed around it. Build whatever it needs beforehand:
        only what happens inside the call is counted. */
    template <typename Function>
    Counts countDuring (Function&& function)
    {
        arm();
        function();
        return disarm();
    }
}
