// The per-block decoding of HalvenorAudioProcessor: method and order tracking, the four
// decoders and the output gain.

#include "HalvenorAudioProcessor.h"
#include "UhjPhaseNetworks.h"

#include <cmath>

std::vector<MidSideConvolution::Output> HalvenorAudioProcessor::binauralOutputs (int numChannels)
{
    std::vector<MidSideConvolution::Output> outputs;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto n = (int) std::sqrt ((double) c);
        outputs.push_back (c < n * n + n ? MidSideConvolution::Output::side : MidSideConvolution::Output::mid);
    }

    return outputs;
}

std::unique_ptr<ConvolutionSet> HalvenorAudioProcessor::makeUhjFirSet (int sampleRate) const noexcept
{
    if (partitionTransform == nullptr)
        return nullptr;

    try
    {
        const auto reference = uhj::firTaps (sampleRate, false);
        const auto quadrature = uhj::firTaps (sampleRate, true);

        if (reference.getNumSamples() == 0 || quadrature.getNumSamples() == 0)
            return nullptr;

        // In the order of decodeUhjFir's inputs.
        const ConvolutionSet::Filter filters[] = { { reference.getReadPointer (0), reference.getNumSamples() },
                                                   { reference.getReadPointer (0), reference.getNumSamples() },
                                                   { quadrature.getReadPointer (0), quadrature.getNumSamples() } };
        return std::make_unique<ConvolutionSet> (*partitionTransform, filters, 3);
    }
    catch (...)
    {
        return nullptr;
    }
}

void HalvenorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();

    const auto m = (int) methodValue->load();
    method = m;

    if (m != lastMethod)
    {
        updateLatencyForMethod (m);
        lastMethod = m;
    }

    // VST 3 hosts flush parameter changes with calls of 0 samples. Such a call must not ramp
    // the gain over nothing (the next block would start at the new gain: a click) nor spend
    // a count of the order detector.
    if (numSamples == 0)
        return;

    const auto numIn = getTotalNumInputChannels();
    auto order = orderDetector.detectOrder (buffer);
    currentOrder = order;
    int chans = 4;

    if (m >= 3)
    {
        chans = juce::jmin (numIn, (order + 1) * (order + 1), channelConvolutions.getNumInputs());
        order = (int) (std::floor (std::sqrt ((double) chans)) - 1.0);
        currentOrder = order;
    }

    if (m == 3 && order != lastOrder)
    {
        // The loader reads the set of the new order; it is installed once it is there.
        lastOrder = order;
        wantedOrder = order;
    }

    installPendingFilterSet();

    if (preparedBlockSize <= 0)
    {
        // Not prepared: there is nowhere to decode into.
        buffer.clear();
        return;
    }

    // Blocks longer than the prepared size are decoded in pieces that fit the work buffers,
    // all of them by the method read above.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
        processChunk (buffer, start, juce::jmin (preparedBlockSize, numSamples - start), chans, m);

    applyOutputGain (buffer);
}

void HalvenorAudioProcessor::processChunk (juce::AudioBuffer<float>& buffer, int start, int n, int chans, int methodIndex)
{
    const auto numIn = getTotalNumInputChannels();
    const auto numOut = getTotalNumOutputChannels();
    const auto numChannels = buffer.getNumChannels();

    for (int ch = numIn; ch < juce::jmin (numOut, numChannels); ++ch)
        buffer.clear (ch, start, n);

    for (int c = 0; c < juce::jmin (chans, numChannels); ++c)
        ambiBuffer.copyFrom (c, 0, buffer, c, start, n);

    for (int ch = 0; ch < numChannels; ++ch)
        buffer.clear (ch, start, n);

    if (numChannels < 2)
        return;

    switch (methodIndex)
    {
        case 0:  decodeStereo (buffer, start, n); break;
        case 1:  decodeUhjIir (buffer, start, n); break;
        case 2:  decodeUhjFir (buffer, start, n); break;
        case 3:  decodeBinaural (buffer, start, n, chans); break;
        default: break;
    }
}

void HalvenorAudioProcessor::decodeStereo (juce::AudioBuffer<float>& out, int start, int n)
{
    const auto* w = ambiBuffer.getReadPointer (0);
    const auto* y = ambiBuffer.getReadPointer (1);
    auto* left = out.getWritePointer (0, start);
    auto* right = out.getWritePointer (1, start);

    for (int i = 0; i < n; ++i)
    {
        left[i] = 0.5f * w[i] + 0.5f * y[i];
        right[i] = 0.5f * w[i] - 0.5f * y[i];
    }
}

void HalvenorAudioProcessor::decodeUhjIir (juce::AudioBuffer<float>& out, int start, int n)
{
    // W and X take the quadrature path as well, from copies made before the reference path
    // filters them in place (silence where the buffer has no X). Only this method needs them.
    for (int c : { 0, 3 })
    {
        if (c < out.getNumChannels())
            uhjQuadratureBuffer.copyFrom (c, 0, ambiBuffer, c, 0, n);
        else
            uhjQuadratureBuffer.clear (c, 0, n);
    }

    for (int c : { 0, 1, 3 })
    {
        auto* data = ambiBuffer.getWritePointer (c);

        for (int k = 0; k < 4; ++k)
            referenceAllpasses[(size_t) (4 * k + c)].processSamples (data, n);

        referenceDelays[(size_t) c].processSamples (data, n);

        if (c != 1)
        {
            auto* quadrature = uhjQuadratureBuffer.getWritePointer (c);

            for (int k = 0; k < 4; ++k)
                quadratureAllpasses[(size_t) (4 * k + c)].processSamples (quadrature, n);
        }
    }

    mixUhj (out, start, n);
}

void HalvenorAudioProcessor::decodeUhjFir (juce::AudioBuffer<float>& out, int start, int n)
{
    // Filtering and mixing are linear, so the mix is formed first and three signals are
    // filtered instead of five: the sum S through the reference filter (mid), and the
    // difference D's reference part (Y) and quadrature part (W and X), both side. The
    // renderer's mid + side and mid - side are then (S + D) / 2 and (S - D) / 2.
    const auto s = std::sqrt (2.0f);
    const auto* w = ambiBuffer.getReadPointer (0);
    const auto* y = ambiBuffer.getReadPointer (1);
    const auto* x = ambiBuffer.getReadPointer (3);
    auto* sum = uhjFirMix.getWritePointer (0);
    auto* differenceReference = uhjFirMix.getWritePointer (1);
    auto* differenceQuadrature = uhjFirMix.getWritePointer (2);

    for (int i = 0; i < n; ++i)
    {
        sum[i] = 0.5f * (uhj::sumW * w[i] + uhj::sumX * s * x[i]);
        differenceReference[i] = 0.5f * (uhj::differenceY * s * y[i]);
        differenceQuadrature[i] = 0.5f * (uhj::differenceW * w[i] + uhj::differenceX * s * x[i]);
    }

    uhjFirs.process (uhjFirMix.getArrayOfReadPointers(), 3, out.getWritePointer (0, start), out.getWritePointer (1, start), n);
}

void HalvenorAudioProcessor::mixUhj (juce::AudioBuffer<float>& out, int start, int n)
{
    const auto s = std::sqrt (2.0f);
    const auto* r0 = ambiBuffer.getReadPointer (0);
    const auto* r1 = ambiBuffer.getReadPointer (1);
    const auto* r3 = ambiBuffer.getReadPointer (3);
    const auto* q0 = uhjQuadratureBuffer.getReadPointer (0);
    const auto* q3 = uhjQuadratureBuffer.getReadPointer (3);
    auto* left = out.getWritePointer (0, start);
    auto* right = out.getWritePointer (1, start);

    for (int i = 0; i < n; ++i)
    {
        const auto sum = uhj::sumW * r0[i] + uhj::sumX * s * r3[i];
        const auto difference = uhj::differenceW * q0[i] + uhj::differenceX * s * q3[i] + uhj::differenceY * s * r1[i];
        left[i] = 0.5f * (sum + difference);
        right[i] = 0.5f * (sum - difference);
    }
}

void HalvenorAudioProcessor::decodeBinaural (juce::AudioBuffer<float>& out, int start, int n, int chans)
{
    // The renderer renders the channels its installed set has; while the set of a new order
    // is read, those above it are left out.
    channelConvolutions.process (ambiBuffer.getArrayOfReadPointers(), chans, out.getWritePointer (0, start),
                                 out.getWritePointer (1, start), n);
}

void HalvenorAudioProcessor::applyOutputGain (juce::AudioBuffer<float>& buffer)
{
    const auto gainDb = gainDbValue->load();
    const auto target = gainDb > -100.0f ? std::pow (10.0f, gainDb * 0.05f) : 0.0f;

    if (target == lastGain)
    {
        buffer.applyGain (target);
        return;
    }

    buffer.applyGainRamp (0, buffer.getNumSamples(), lastGain, target);
    lastGain = target;
}
