#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Platform.h"

#include <vector>

/** The bus rules of the monitor processor, which depend on the host and on what the
    plug-in format can carry. Kept apart from the processor so that every host's rules can
    be checked in-process.
*/
struct MonitorBusRules
{
    vqk::platform::HostInfo host;

    /** The VST 3 layer of this framework describes ambisonic buses correctly only up to 3rd
        order (16 channels) and crashes on larger ones: with this set, no input bus may be
        larger, and the default layout avoids such buses. */
    bool limitToVst3Buses = false;

    bool isSteinberg() const noexcept   { return host.kind == vqk::platform::HostKind::steinberg; }
    bool isReaper() const noexcept      { return host.kind == vqk::platform::HostKind::reaper; }
    bool isReaper7OrLater() const noexcept  { return isReaper() && host.majorVersion >= 7; }

    /** 10 in REAPER 7 or later, 7 elsewhere. */
    int maxOrder() const noexcept       { return isReaper7OrLater() ? 10 : 7; }

    struct Bus
    {
        juce::String name;
        juce::AudioChannelSet layout;
    };

    /** The input buses to offer, in order (the output is always one stereo bus). */
    std::vector<Bus> defaultInputBuses() const;
    bool isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout&) const;

    /** The channel set of an ambisonic bus of the given order, as this framework can
        describe it: ambisonic up to 5th order, otherwise discrete channels. */
    static juce::AudioChannelSet ambisonicBus (int order);

    /** An ambisonic layout of order 1 to 7 (orders 6 and 7 only as their 49 or 64 discrete
        channels here: see ambisonicBus). */
    static bool isAdmissibleInput (const juce::AudioChannelSet&);
};
