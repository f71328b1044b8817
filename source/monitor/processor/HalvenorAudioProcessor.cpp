#include "HalvenorAudioProcessor.h"
#include "HalvenorProcessorThreads.h"

#include "FilterSetNaming.h"
#include "HostBlockSize.h"
#include "SofaFilterSetConversion.h"
#include "SofaHrirInterpolator.h"
#include "StoredParameterValues.h"
#include "UhjPhaseNetworks.h"

namespace
{
/** The stored sets' folder; none (an invalid File) when the system reports no
    application-data folder, so that nothing is read or written from an empty base. */
juce::File storedSetsFolder()
{
    const auto appData = vqk::platform::applicationDataFolder();
    return appData == juce::File() ? juce::File() : appData.getChildFile ("Vqk").getChildFile ("Jrqvelune").getChildFile ("HRTFs");
}
} // namespace

//==============================================================================
MonitorBusRules HalvenorAudioProcessor::defaultBusRules()
{
    MonitorBusRules rules;
    rules.host = vqk::platform::detectHost();
    rules.limitToVst3Buses = juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_VST3;
    return rules;
}

juce::AudioProcessor::BusesProperties HalvenorAudioProcessor::makeBusesProperties (const MonitorBusRules& rules)
{
    BusesProperties buses;

    for (const auto& bus : rules.defaultInputBuses())
        buses.addBus (true, bus.name, bus.layout, true);

    buses.addBus (false, "Stereo Output", juce::AudioChannelSet::stereo(), true);
    return buses;
}

HalvenorAudioProcessor::HalvenorAudioProcessor()
    : HalvenorAudioProcessor (defaultBusRules())
{
}

HalvenorAudioProcessor::HalvenorAudioProcessor (const MonitorBusRules& rules)
    : juce::AudioProcessor (makeBusesProperties (rules)),
      juce::Thread ("SofaProcess"),
      hrtfsFolder (storedSetsFolder()),
      busRules (rules),
      maxOrder (rules.maxOrder()),
      parameters (*this, nullptr, stateType, createParameterLayout()),
      uhjFirs ({ MidSideConvolution::Output::mid, MidSideConvolution::Output::side, MidSideConvolution::Output::side }),
      channelConvolutions (binauralOutputs ((maxOrder + 1) * (maxOrder + 1)))
{
    methodValue = parameters.getRawParameterValue ("method");
    gainDbValue = parameters.getRawParameterValue ("gain_dB");

    parameters.state.setProperty (defaultHrtfId(), true, nullptr);
    parameters.state.setProperty (customHrtfPathId(), juce::String(), nullptr);
    parameters.state.setProperty (currentHrtfId(), builtInHrtfName, nullptr);
    currentHrtfName = builtInHrtfName;

    conversion = [] (SofaHrirInterpolator& interpolator, const juce::String& path, const juce::File& folder,
                     const std::function<bool()>& shouldCancel)
    {
        return vqk::hrtf::convertSofaToFilterSets (interpolator, path, folder, shouldCancel);
    };

    sofaInterpolator = std::make_unique<SofaHrirInterpolator> (44100.0);
    filterSetLoader = std::make_unique<FilterSetLoader> (*this);
}

HalvenorAudioProcessor::~HalvenorAudioProcessor()
{
    // A running conversion looks at the exit request and stops within moments; the thread
    // is never killed, which could leave the host in a broken state.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);

    filterSetLoader = nullptr;
}

//==============================================================================
const juce::Identifier& HalvenorAudioProcessor::defaultHrtfId()
{
    static const juce::Identifier id ("defaultHRTF");
    return id;
}

const juce::Identifier& HalvenorAudioProcessor::customHrtfPathId()
{
    static const juce::Identifier id ("customHRTFPath");
    return id;
}

const juce::Identifier& HalvenorAudioProcessor::currentHrtfId()
{
    static const juce::Identifier id ("currentHRTF");
    return id;
}

juce::String HalvenorAudioProcessor::methodToText (float value, int)
{
    switch ((int) value)
    {
        case 0:  return "Stereo Decode";
        case 1:  return "UHJ Super Stereo (IIR)";
        case 2:  return "UHJ Super Stereo (FIR)";
        case 3:  return "Binaural";
        default: return {};
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout HalvenorAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<juce::AudioParameterFloat> ("method", "Conversion Method",
                                                             juce::NormalisableRange<float> (0.0f, 3.0f, 1.0f), 3.0f,
                                                             juce::String(), juce::AudioProcessorParameter::genericParameter,
                                                             &HalvenorAudioProcessor::methodToText));

    layout.add (std::make_unique<juce::AudioParameterFloat> ("gain_dB", "Gain",
                                                             juce::NormalisableRange<float> (-60.0f, 24.0f, 0.1f), 0.0f,
                                                             "dB"));
    return layout;
}

//==============================================================================
bool HalvenorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    return busRules.isBusesLayoutSupported (layout);
}

bool HalvenorAudioProcessor::isSupportedRate (double sampleRate) noexcept
{
    // Only whole rates that have filter sets, compared exactly.
    return sampleRate > 0.0 && sampleRate <= 1.0e6 && sampleRate == std::floor (sampleRate)
        && vqk::hrtf::isSupportedSampleRate ((int) sampleRate);
}

void HalvenorAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // A host that announces no maximum gets work sized for a nominal block, so that its
    // blocks are processed whole (longer ones in pieces) and the order detector holds for
    // about 100 ms.
    maximumBlockSize = vqk::preparedBlockSizeFor (maximumBlockSize);

    preparedSampleRate = sampleRate;
    filtersAvailable = isSupportedRate (sampleRate);

    for (int c = 0; c < 4; ++c)
    {
        for (int k = 0; k < 4; ++k)
        {
            referenceAllpasses[(size_t) (4 * k + c)].setCoefficients (uhj::allpassSection (uhj::referenceSections[k]));
            quadratureAllpasses[(size_t) (4 * k + c)].setCoefficients (uhj::allpassSection (uhj::quadratureSections[k]));
        }

        referenceDelays[(size_t) c].setCoefficients (uhj::oneSampleDelay());
    }

    // The partition size does not depend on the rate or the block size, so the transforms
    // are planned once. Running out of memory leaves them out, and the renderers silent.
    if (partitionTransform == nullptr)
    {
        try
        {
            auto transform = std::make_shared<PartitionTransform> (convolutionPartitionSize);

            if (transform->isValid())
                partitionTransform = std::move (transform);
        }
        catch (...) {}
    }

    channelConvolutions.prepare (partitionTransform, sampleRate);
    uhjFirs.prepare (partitionTransform, sampleRate);

    // At a rate without filters the FIR renderer keeps what an earlier rate installed, or
    // passes its inputs unchanged. Installed now, the first block already carries the delay
    // that the latency reports.
    if (filtersAvailable)
        if (auto set = makeUhjFirSet ((int) sampleRate))
            uhjFirs.installNow (std::move (set));

    // No audio runs now, so the filter set is read and installed right here, at once.
    wantedRate = filtersAvailable ? (int) sampleRate : 0;

    // The order cannot exceed what the input channels hold.
    const auto ceiling = (int) std::floor (std::sqrt ((double) getTotalNumInputChannels())) - 1;

    if (ceiling >= 1 && wantedOrder > ceiling)
    {
        wantedOrder = ceiling;
        lastOrder = ceiling;
    }

    // What the editor names (the order in texts and badge) is the order looked up, also
    // before the first block.
    if (ceiling >= 1 && currentOrder > ceiling)
        currentOrder = ceiling;

    delete pendingSet.exchange (nullptr);

    if (auto set = readWantedFilterSet())
        installFilterSet (std::move (set));

    const auto numAmbiChannels = (maxOrder + 1) * (maxOrder + 1);

    if (ambiBuffer.getNumChannels() != numAmbiChannels || ambiBuffer.getNumSamples() != maximumBlockSize)
        ambiBuffer.setSize (numAmbiChannels, maximumBlockSize);

    if (uhjQuadratureBuffer.getNumChannels() != 4 || uhjQuadratureBuffer.getNumSamples() != maximumBlockSize)
        uhjQuadratureBuffer.setSize (4, maximumBlockSize);

    if (uhjFirMix.getNumChannels() != 3 || uhjFirMix.getNumSamples() != maximumBlockSize)
        uhjFirMix.setSize (3, maximumBlockSize);

    preparedBlockSize = maximumBlockSize;
    orderDetector.prepare (sampleRate, maximumBlockSize);

    reset();
}

void HalvenorAudioProcessor::reset()
{
    const auto m = (int) methodValue->load();
    method = m;
    lastMethod = m;
    updateLatencyForMethod (m);

    channelConvolutions.reset();
    uhjFirs.reset();
}

void HalvenorAudioProcessor::updateLatencyForMethod (int methodIndex)
{
    setLatencySamples (methodIndex == 2 ? firLatencySamples : 0);
}

//==============================================================================
//==============================================================================
void HalvenorAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState takes the parameter values still pending in the tree into the copy, under
    // the lock that the framework's own writes of the tree take. The set's name and the
    // path are kept apart from the tree and written into the copy, at the places they have
    // in the tree, so that the saved XML is what it always was.
    auto state = parameters.copyState();

    {
        const juce::ScopedLock sl (nameLock);
        state.setProperty (customHrtfPathId(), customHrtfPath, nullptr);
        state.setProperty (currentHrtfId(), currentHrtfName, nullptr);
    }

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void HalvenorAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType))
        return;

    // Rebuilt under the canonical type, so that a foreign letter case is not saved again.
    const auto restored = juce::ValueTree::fromXml (*xml);
    juce::ValueTree state (stateType);
    state.copyPropertiesAndChildrenFrom (restored, nullptr);

    if (! state.hasProperty (defaultHrtfId()))
        state.setProperty (defaultHrtfId(), true, nullptr);

    if (! state.hasProperty (customHrtfPathId()))
        state.setProperty (customHrtfPathId(), juce::String(), nullptr);

    if (! state.hasProperty (currentHrtfId()))
        state.setProperty (currentHrtfId(), builtInHrtfName, nullptr);

    storedParameterValues::makeUsable (state, parameters);

    // The restored set replaces the one in use at the next block, or at prepareToPlay.
    {
        const juce::ScopedLock sl (nameLock);
        customHrtfPath = state.getProperty (customHrtfPathId()).toString();
        setCurrentHrtfName (state.getProperty (currentHrtfId()).toString());
    }

    parameters.replaceState (state);
    filterSetLoader->notify();
}
