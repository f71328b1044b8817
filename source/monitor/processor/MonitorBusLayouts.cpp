/*
 * Decides which input buses the monitor offers and which layouts a host may set, from the host
 * kind, its major version and the VST 3 limit. The offered buses and the check of a requested
 * layout both describe an order through ambisonicBus, so the default layouts compare equal to what
 * the check expects.
 */
#include "MonitorBusLayouts.h"

juce::AudioChannelSet MonitorBusRules::ambisonicBus (int order)
{
    // This framework's ambisonic sets stop at 5th order.
    if (order <= 5)
        return juce::AudioChannelSet::ambisonic (order);

    return juce::AudioChannelSet::discreteChannels ((order + 1) * (order + 1));
}

bool MonitorBusRules::isAdmissibleInput (const juce::AudioChannelSet& set)
{
    for (int order = 1; order <= 5; ++order)
        if (set == juce::AudioChannelSet::ambisonic (order))
            return true;

    // 6th and 7th order as ambisonicBus gives them.
    return set == ambisonicBus (6) || set == ambisonicBus (7);
}

std::vector<MonitorBusRules::Bus> MonitorBusRules::defaultInputBuses() const
{
    if (isSteinberg() && ! limitToVst3Buses)
        return { { "7th Order input", ambisonicBus (7) } };

    std::vector<Bus> buses;

    if (isReaper7OrLater() && ! limitToVst3Buses)
    {
        for (auto order : { 7, 3, 3, 3, 2 })
            buses.push_back ({ "10th Order Output", ambisonicBus (order) });
    }
    else
    {
        for (int i = 0; i < 4; ++i)
            buses.push_back ({ "7th Order input", ambisonicBus (3) });
    }

    return buses;
}

bool MonitorBusRules::isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layout) const
{
    const auto input0 = layout.getChannelSet (true, 0);
    const auto output0 = layout.getChannelSet (false, 0);
    const auto numInputBuses = layout.inputBuses.size();

    // Every input channel needs a channel of the binaural renderer and a row of the work buffers.
    const auto maxChannels = (maxOrder() + 1) * (maxOrder() + 1);

    int totalInputs = 0;

    for (const auto& bus : layout.inputBuses)
        totalInputs += bus.size();

    // The default buses use up the limit exactly: 64 + 16 + 16 + 16 + 9 = 121 channels in REAPER 7
    // or later, 4 x 16 = 64 elsewhere. One more channel on any bus is refused.
    if (totalInputs > maxChannels)
        return false;

    if (limitToVst3Buses)
        for (const auto& bus : layout.inputBuses)
            if (bus.size() > 16)
                return false;

    if (isSteinberg())
    {
        if (! isAdmissibleInput (input0))
            return false;

        return output0 == juce::AudioChannelSet::stereo() || output0 == input0;
    }

    if (output0 != juce::AudioChannelSet::stereo())
        return false;

    if (! isAdmissibleInput (input0))
        return false;

    // Five buses in REAPER must have exactly these orders; five equal buses are refused too.
    // Before REAPER 7 the 121 channels have already failed the limit of 64 above.
    if (isReaper() && numInputBuses == 5)
    {
        const int orders[] = { 7, 3, 3, 3, 2 };

        for (int i = 0; i < 5; ++i)
            if (layout.inputBuses[i] != ambisonicBus (orders[i]))
                return false;

        return true;
    }

    // Any other number of buses passes if they all equal the first, for example four of 3rd order.
    for (const auto& bus : layout.inputBuses)
        if (bus != input0)
            return false;

    return true;
}
