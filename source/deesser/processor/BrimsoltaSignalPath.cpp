#include "BandSplitDesign.h"
#include "BrimsoltaAudioProcessor.h"

#include <cmath>

namespace
{
    void advanceMeter (std::atomic<float>& meter, float measurement, float coefficient) noexcept
    {
        // A block with non-finite samples must not leave the meter unusable for good.
        if (! std::isfinite (measurement))
            return;

        const auto previous = meter.load();
        meter.store ((1.0f - coefficient) * previous + measurement * coefficient);
    }

    float rmsOfGains (const float* gains, int numSamples) noexcept
    {
        if (numSamples <= 0)
            return 0.0f;

        auto sum = 0.0f;

        for (int i = 0; i < numSamples; ++i)
            sum += gains[i] * gains[i];

        return std::sqrt (sum / (float) numSamples);
    }
}

void BrimsoltaAudioProcessor::updateBandFilters()
{
    const auto centre = bandCentreValue->load();
    const auto width = bandWidthValue->load();

    // Nothing can be designed before a rate has been prepared (the VST 3 wrapper resets
    // at a rate of 0 when processing stops, possibly before any prepareToPlay).
    const auto fs = (float) filterSpec.sampleRate;

    if (! (fs > 0.0f) || ! std::isfinite (fs))
        return;

    const auto edges = computeBandEdges (centre, width, fs);
    const auto previousLow = lowEdgeSmoother.getNextValue();
    const auto previousHigh = highEdgeSmoother.getNextValue();

    if (edges.lowHz != previousLow)
    {
        const auto pair = designLinkwitzRiley2 (edges.lowHz, fs);
        *highPassFilters[0]->coefficients = pair.highPass;
        *lowPassFilters[0]->coefficients = pair.lowPass;
        *detectionHighPass->coefficients = pair.highPass;
        lowEdgeSmoother.setTargetValue (edges.lowHz);
    }

    if (edges.highHz != previousHigh)
    {
        const auto pair = designLinkwitzRiley2 (edges.highHz, fs);
        *highPassFilters[1]->coefficients = pair.highPass;
        *lowPassFilters[1]->coefficients = pair.lowPass;
        *allpassHighPass->coefficients = pair.highPass;
        *allpassLowPass->coefficients = pair.lowPass;
        *detectionLowPass->coefficients = pair.lowPass;
        highEdgeSmoother.setTargetValue (edges.highHz);
    }
}

void BrimsoltaAudioProcessor::updateGainComputerSettings()
{
    gainComputer.threshold = thresholdValue->load();
    gainComputer.ratio = ratioValue->load();
    gainComputer.attackTime = attackTimeValue->load();
    gainComputer.releaseTime = releaseTimeValue->load();

    // The gain computer has no rate until prepareToPlay has prepared it.
    if (pieceSize == 0)
        return;

    const auto fs = (float) gainComputer.sampleRate;
    gainComputer.attackCoef = std::exp (-1000.0f / (fs * gainComputer.attackTime));
    gainComputer.releaseCoef = std::exp (-1000.0f / (fs * gainComputer.releaseTime));
}

void BrimsoltaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (pieceSize == 0)
    {
        buffer.clear();
        return;
    }

    const auto numSamples = buffer.getNumSamples();

    // VST 3 hosts flush parameter changes with calls of 0 samples: they must not advance the
    // band glides and the meters, nor spend a count of the order detector.
    if (numSamples == 0)
        return;

    if (numSamples <= pieceSize)
    {
        processPiece (buffer, 0, numSamples);
        return;
    }

    // Longer blocks than announced are split so that the work buffers are never overrun.
    // The pieces are ranges of the host's buffer: a buffer wrapped around its channels
    // would allocate its channel table for more than 32 channels.
    for (int start = 0; start < numSamples; start += pieceSize)
        processPiece (buffer, start, juce::jmin (pieceSize, numSamples - start));
}

void BrimsoltaAudioProcessor::reprepareBandFilters (int activeChannels)
{
    forEachBandFilter ([&] (MultiChannelSmoothIirFilter& filter)
    {
        filter.activeGroups = juce::jmin (filter.numGroups, (int) std::ceil ((double) activeChannels * 0.25));
        filter.prepare();
    });

    clearBandBuffers();
}

void BrimsoltaAudioProcessor::clearBandBuffers() noexcept
{
    // Lanes above the active channels are filtered with their group but never refilled;
    // they start from silence so that they stay silent.
    for (auto* band : { &lowBandBuffer, &allpassBuffers[0], &allpassBuffers[1], &midBandBuffer, &highBandBuffer })
        band->clear();
}

void BrimsoltaAudioProcessor::processPiece (juce::AudioBuffer<float>& buffer, int start, int n)
{
    const auto inputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels(), numBandChannels());

    if (inputs <= 0)
    {
        buffer.clear (start, n);
        return;
    }

    updateBandFilters();
    updateGainComputerSettings();

    const auto previousOrder = currentOrder.load();
    const auto order = orderDetector.detectOrder (buffer, start, n);
    currentOrder.store (order);
    const auto c = juce::jmin (inputs, (order + 1) * (order + 1));

    if (order != previousOrder)
        reprepareBandFilters (c);

    for (int ch = 0; ch < c; ++ch)
    {
        lowBandBuffer.copyFrom (ch, 0, buffer, ch, start, n);
        midBandBuffer.copyFrom (ch, 0, buffer, ch, start, n);
        highBandBuffer.copyFrom (ch, 0, buffer, ch, start, n);
    }

    // Detection: the beam, then the band between the edges. Only the piece's samples are
    // cleared, so that the cost follows the block rather than the prepared size.
    detectionBuffer.clear (0, n);
    virtualMicrophone.processBeam (buffer, start, n, virtualMicAzimuthValue->load(), virtualMicElevationValue->load(),
                                   focusOrderFor (order), detectionBuffer);

    // A centre or width that changed while the beam was formed still reaches every filter.
    updateBandFilters();

    {
        juce::dsp::AudioBlock<float> detectionBlock (detectionBuffer);
        auto detectionBand = detectionBlock.getSubBlock (0, (size_t) n);
        detectionHighPass->process (juce::dsp::ProcessContextReplacing<float> (detectionBand));
        detectionLowPass->process (juce::dsp::ProcessContextReplacing<float> (detectionBand));
    }

    advanceMeter (detectionLevel, detectionBuffer.getRMSLevel (0, 0, n), meterCoefficient);

    gainComputer.process (detectionBuffer.getReadPointer (0), n, gainVector.data());
    advanceMeter (gainLevel, rmsOfGains (gainVector.data(), n), meterCoefficient);

    // Low band: low-passed at the low edge, then all-passed at the high edge (the difference
    // of the LR2 low-pass and high-pass there) so that its phase matches the other bands.
    lowPassFilters[0]->process (lowBandBuffer, n);

    for (int ch = 0; ch < c; ++ch)
    {
        allpassBuffers[0].copyFrom (ch, 0, lowBandBuffer, ch, 0, n);
        allpassBuffers[1].copyFrom (ch, 0, lowBandBuffer, ch, 0, n);
    }

    allpassLowPass->process (allpassBuffers[0], n);
    allpassHighPass->process (allpassBuffers[1], n);

    for (int ch = 0; ch < c; ++ch)
        juce::FloatVectorOperations::subtract (lowBandBuffer.getWritePointer (ch), allpassBuffers[0].getReadPointer (ch),
                                               allpassBuffers[1].getReadPointer (ch), n);

    highPassFilters[0]->process (midBandBuffer, n);
    lowPassFilters[1]->process (midBandBuffer, n);
    highPassFilters[1]->process (highBandBuffer, n);

    // The middle band is inverted and scaled by the gain; negating the gains once instead of
    // every channel gives the same products (negation is exact). gainVector has served the
    // meter and holds the negated gains from here on.
    juce::FloatVectorOperations::negate (gainVector.data(), gainVector.data(), n);
    const auto monitor = monitorBandValue->load() != 0.0f;

    for (int ch = 0; ch < c; ++ch)
    {
        auto* out = buffer.getWritePointer (ch) + start;
        juce::FloatVectorOperations::multiply (out, midBandBuffer.getReadPointer (ch), gainVector.data(), n);

        if (! monitor)
        {
            juce::FloatVectorOperations::add (out, lowBandBuffer.getReadPointer (ch), n);
            juce::FloatVectorOperations::add (out, highBandBuffer.getReadPointer (ch), n);
        }
    }

    for (int ch = c; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, start, n);

    // The filters and the gain computer clear non-finite states at the end of their own
    // process calls, so a NaN or an infinity costs at most the block it arrives in.
}
