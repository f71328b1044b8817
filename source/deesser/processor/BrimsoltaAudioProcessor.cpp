#include "BrimsoltaAudioProcessor.h"
#include "HostBlockSize.h"
#include "StoredParameterValues.h"

#include <cmath>

const juce::Identifier BrimsoltaAudioProcessor::stateType { "JrqsoltaParams" };

namespace
{
    // This framework's ambisonic sets stop at 5th order; a 7th-order bus travels as 64
    // discrete channels, which the LV2 wrapper also needs as its fixed default.
    constexpr int fullBusChannels = 64;
    constexpr int largestBuildableAmbisonicOrder = 5;
    constexpr int largestVst3AmbisonicOrder = 3;

    bool isAmbisonicOfOrder (const juce::AudioChannelSet& set, int lowestOrder, int highestOrder)
    {
        for (int order = lowestOrder; order <= highestOrder; ++order)
            if (set == juce::AudioChannelSet::ambisonic (order))
                return true;

        return false;
    }

    juce::AudioChannelSet mainBus (const juce::Array<juce::AudioChannelSet>& buses)
    {
        return buses.isEmpty() ? juce::AudioChannelSet::disabled() : buses.getReference (0);
    }

    std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const juce::String& id,
                                                                  const juce::String& name,
                                                                  float minimum, float maximum,
                                                                  float step, float defaultValue,
                                                                  const juce::String& label)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 0 },
                                                            name,
                                                            juce::NormalisableRange<float> (minimum, maximum, step),
                                                            defaultValue,
                                                            juce::AudioParameterFloatAttributes().withLabel (label));
    }
}

BrimsoltaAudioProcessor::BrimsoltaAudioProcessor()
    : juce::AudioProcessor (makeBusesProperties()),
      parameters (*this, nullptr, stateType, createParameterLayout())
{
    // The VST 3 wrapper cannot carry the 64-channel default (a host processing it would
    // overrun the wrapper's channel table), so that build starts at the largest order it
    // describes correctly.
    if (wrapperType == wrapperType_VST3)
    {
        const auto vst3Default = juce::AudioChannelSet::ambisonic (largestVst3AmbisonicOrder);
        BusesLayout layout;
        layout.inputBuses.add (vst3Default);
        layout.outputBuses.add (vst3Default);
        setBusesLayout (layout);
    }

    virtualMicAzimuthValue = parameters.getRawParameterValue ("virtualMicAzimuth");
    virtualMicElevationValue = parameters.getRawParameterValue ("virtualMicElevation");
    virtualMicFocusValue = parameters.getRawParameterValue ("virtualMicFocus");
    bandCentreValue = parameters.getRawParameterValue ("bandCentre");
    bandWidthValue = parameters.getRawParameterValue ("bandWidth");
    thresholdValue = parameters.getRawParameterValue ("threshold");
    ratioValue = parameters.getRawParameterValue ("ratio");
    attackTimeValue = parameters.getRawParameterValue ("attackTime");
    releaseTimeValue = parameters.getRawParameterValue ("releaseTime");
    monitorBandValue = parameters.getRawParameterValue ("monitorBand");

    // The value a 1024-sample block at 44.1 kHz would give, until prepareToPlay sets it.
    meterCoefficient = 1.0f - std::exp (-4.0f * 1024.0f / 44100.0f);

    lowPassFilters[0] = std::make_unique<MultiChannelSmoothIirFilter>();
    lowPassFilters[1] = std::make_unique<MultiChannelSmoothIirFilter>();
    highPassFilters[0] = std::make_unique<MultiChannelSmoothIirFilter>();
    highPassFilters[1] = std::make_unique<MultiChannelSmoothIirFilter>();
    allpassLowPass = std::make_unique<MultiChannelSmoothIirFilter>();
    allpassHighPass = std::make_unique<MultiChannelSmoothIirFilter>();

    // Each detection filter owns a set of its own, which updateBandFilters overwrites in place.
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    detectionLowPass = std::make_unique<SmoothIirFilter> (Coefficients::makeLowPass (44100.0, 20.0f));
    detectionHighPass = std::make_unique<SmoothIirFilter> (Coefficients::makeLowPass (44100.0, 20.0f));
}

BrimsoltaAudioProcessor::~BrimsoltaAudioProcessor() = default;

juce::AudioProcessor::BusesProperties BrimsoltaAudioProcessor::makeBusesProperties()
{
    return BusesProperties()
        .withInput ("7th Order input", juce::AudioChannelSet::discreteChannels (fullBusChannels), true)
        .withOutput ("7th Order output", juce::AudioChannelSet::discreteChannels (fullBusChannels), true);
}

juce::AudioProcessorValueTreeState::ParameterLayout BrimsoltaAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeFloatParameter ("virtualMicAzimuth", "Virtual Mic Azimuth", -180.0f, 180.0f, 0.1f, 0.0f, "deg"),
                makeFloatParameter ("virtualMicElevation", "Virtual Mic Elevation", -90.0f, 90.0f, 0.1f, 0.0f, "deg"),
                makeFloatParameter ("virtualMicFocus", "Virtual Mic Focus", 0.0f, 100.0f, 1.0f, 0.0f, "%"),
                makeFloatParameter ("bandCentre", "Band Centre Frequency", 1000.0f, 14000.0f, 1.0f, 5000.0f, "Hz"),
                makeFloatParameter ("bandWidth", "Band Width", 0.1f, 3.0f, 0.1f, 1.0f, "Octaves"),
                makeFloatParameter ("threshold", "Threshold", -90.0f, 0.0f, 0.1f, -25.0f, "dB"),
                makeFloatParameter ("ratio", "Ratio", 1.0f, 20.0f, 0.1f, 4.0f, " : 1"),
                makeFloatParameter ("attackTime", "Attack Time", 5.0f, 250.0f, 0.1f, 40.0f, "ms"),
                makeFloatParameter ("releaseTime", "Release Time", 5.0f, 250.0f, 0.1f, 40.0f, "ms"),
                std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "monitorBand", 0 }, "Monitor", false));

    return layout;
}

bool BrimsoltaAudioProcessor::isLayoutAdmissible (const BusesLayout& layouts)
{
    const auto input = mainBus (layouts.inputBuses);

    const auto admissibleInput = isAmbisonicOfOrder (input, 1, largestBuildableAmbisonicOrder)
                              || input == juce::AudioChannelSet::discreteChannels (fullBusChannels);

    return admissibleInput && mainBus (layouts.outputBuses) == input;
}

bool BrimsoltaAudioProcessor::isLayoutAdmissibleForVst3 (const BusesLayout& layouts)
{
    return isLayoutAdmissible (layouts)
        && isAmbisonicOfOrder (mainBus (layouts.inputBuses), 1, largestVst3AmbisonicOrder);
}

bool BrimsoltaAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (wrapperType == wrapperType_VST3)
        return isLayoutAdmissibleForVst3 (layouts);

    return isLayoutAdmissible (layouts);
}

const juce::String BrimsoltaAudioProcessor::getName() const { return "Brimsolta"; }
void BrimsoltaAudioProcessor::releaseResources() {}
double BrimsoltaAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool BrimsoltaAudioProcessor::acceptsMidi() const { return false; }
bool BrimsoltaAudioProcessor::producesMidi() const { return false; }
bool BrimsoltaAudioProcessor::isMidiEffect() const { return false; }

int BrimsoltaAudioProcessor::getNumPrograms() { return 1; }
int BrimsoltaAudioProcessor::getCurrentProgram() { return 0; }
void BrimsoltaAudioProcessor::setCurrentProgram (int) {}
const juce::String BrimsoltaAudioProcessor::getProgramName (int) { return {}; }
void BrimsoltaAudioProcessor::changeProgramName (int, const juce::String&) {}

void BrimsoltaAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // A host that announces no block size still sends blocks: the work is sized for a nominal
    // block, so that they are processed whole (longer ones in pieces) and the order detector
    // holds for about 100 ms.
    pieceSize = vqk::preparedBlockSizeFor (maximumBlockSize);
    const auto channels = numBandChannels();

    detectionBuffer.setSize (1, pieceSize);
    lowBandBuffer.setSize (channels, pieceSize);
    allpassBuffers[0].setSize (channels, pieceSize);
    allpassBuffers[1].setSize (channels, pieceSize);
    midBandBuffer.setSize (channels, pieceSize);
    highBandBuffer.setSize (channels, pieceSize);

    // Forget the applied edges, so that the closing reset designs both for this rate.
    for (auto* smoother : { &lowEdgeSmoother, &highEdgeSmoother })
    {
        smoother->reset (0);
        smoother->setCurrentAndTargetValue (0.0f);
    }

    prepareFilters (sampleRate, pieceSize);
    gainComputer.prepare (sampleRate, pieceSize);

    const auto meter = 1.0f - std::exp (-4.0f * (float) (pieceSize / sampleRate));
    meterCoefficient = std::isfinite (meter) ? meter : 0.0f;

    orderDetector.prepare (sampleRate, pieceSize);

    gainVector.resize ((size_t) pieceSize, 0.0f);

    reset();
}

void BrimsoltaAudioProcessor::prepareFilters (double sampleRate, int maximumBlockSize)
{
    const auto channels = (juce::uint32) numBandChannels();

    if (filterSpec.numChannels == channels
        && filterSpec.maximumBlockSize == (juce::uint32) maximumBlockSize
        && filterSpec.sampleRate == sampleRate)
        return;

    filterSpec = { sampleRate, (juce::uint32) maximumBlockSize, channels };

    // Memory for all 64 channels is taken here, so that an order change on the audio
    // thread only switches groups on and off.
    const auto groups = (int) std::ceil ((double) channels * 0.25);

    forEachBandFilter ([&] (MultiChannelSmoothIirFilter& filter)
    {
        filter.sampleRate = sampleRate;
        filter.blockSize = maximumBlockSize;
        filter.numGroups = groups;
        filter.activeGroups = groups;
        filter.prepare();
    });

    // The detection filters glide for the same duration at every rate.
    const auto steps = juce::jmax (1, juce::roundToInt (sampleRate * 1024.0 / 44100.0));

    for (auto* filter : { detectionLowPass.get(), detectionHighPass.get() })
    {
        filter->numSteps = steps;
        filter->reset (0.0f);
    }
}

float BrimsoltaAudioProcessor::focusOrderFor (int order) const noexcept
{
    const auto focus = juce::jlimit (0.0f, 1.0f, virtualMicFocusValue->load() / 100.0f);
    return focus * (float) juce::jmax (0, order);
}

void BrimsoltaAudioProcessor::reset()
{
    gainComputer.reset();
    detectionBuffer.clear();

    updateGainComputerSettings();
    updateBandFilters();

    const auto order = currentOrder.load();
    virtualMicrophone.steerBeam (focusOrderFor (order), virtualMicAzimuthValue->load(), virtualMicElevationValue->load());

    // Zeroes the band filters' states, takes their present sets without a glide and
    // switches on the groups of the order in use.
    reprepareBandFilters ((order + 1) * (order + 1));

    detectionLowPass->reset (0.0f);
    detectionHighPass->reset (0.0f);

    std::fill (gainVector.begin(), gainVector.end(), 0.0f);
}

void BrimsoltaAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState first writes pending parameter changes into the tree; the tree alone would
    // miss a change made just before the save.
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void BrimsoltaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType.toString()))
        return;

    // fromXml keeps the tag's letter case; rebuilding under the canonical type keeps later
    // saves and the parameter tree's own type checks consistent.
    const auto restored = juce::ValueTree::fromXml (*xml);
    juce::ValueTree canonical (stateType);
    canonical.copyPropertiesAndChildrenFrom (restored, nullptr);
    storedParameterValues::makeUsable (canonical, parameters);
    parameters.replaceState (canonical);
}
