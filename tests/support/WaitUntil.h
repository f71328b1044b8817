#pragma once

#include <chrono>
#include <thread>

/** Polls until the condition holds, for at most the given time; whether it holds then. */
template <typename Condition>
bool waitUntil (Condition&& condition, std::chrono::milliseconds timeout = std::chrono::seconds (2))
{
    const auto end = std::chrono::steady_clock::now() + timeout;

    while (! condition() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    return condition();
}
