/*
 * Convolves the input channels with a ConvolutionSet and mixes them into a mid and a side signal,
 * from which left and right are formed without added delay. Each partition starts by summing the
 * older filter partitions into a tail; each piece of input then transforms the window so far, adds
 * the first filter partition and plays the result at once. A new set is staged by takeSet,
 * installed at the next free partition start and crossfaded with the old one. Replaced sets go
 * through a queue to releaseRetired, so process itself frees no memory.
 */
#include "MidSideConvolution.h"

#include "ComplexMultiplyAdd.h"

#include <utility>

namespace
{
/** A new set takes over the newest spectra of the old one's delay line, so that both render
    the same past during the crossfade; older partitions than these start silent, which
    bounds the copy on the audio thread for very long filters. */
constexpr int maxCopiedPartitions = 16;
} // namespace

MidSideConvolution::MidSideConvolution (std::vector<Output> outputOfInput)
    : outputOf (std::move (outputOfInput))
{
}

MidSideConvolution::~MidSideConvolution()
{
    deleteHeldSets();
    releaseRetired();
}

// Frees the sets directly instead of queueing them, so process must not run meanwhile. The
// pass-through set belongs to its own pointer and is skipped.
void MidSideConvolution::deleteHeldSets()
{
    for (auto* set : { std::exchange (staged, nullptr), std::exchange (slots[0].set, nullptr), std::exchange (slots[1].set, nullptr) })
        if (set != passThrough.get())
            delete set;

    current = &slots[0];
    fading = nullptr;
}

//==============================================================================
bool MidSideConvolution::prepare (std::shared_ptr<const PartitionTransform> newTransform, double sampleRate)
{
    // At least one sample, because renderPiece divides by this length.
    fadeLength = juce::jmax (1, juce::roundToInt (crossfadeSeconds * sampleRate));

    if (newTransform != transform)
    {
        // Sets of the old partition size do not fit the new one.
        deleteHeldSets();
        // Dropped after deleteHeldSets, which recognises the pass-through set by this pointer; in
        // the other order a slot holding it would be deleted a second time. The transform stays
        // null until everything below has succeeded.
        passThrough = nullptr;
        transform = nullptr;

        if (newTransform == nullptr || ! newTransform->isValid())
            return false;

        const auto size = newTransform->getPartitionSize();
        const auto stride = newTransform->getSpectrumStride();
        const auto numInputs = (size_t) getNumInputs();

        // Two partitions per input: the previous one, then the one being filled.
        windows = AlignedFloats (numInputs * 2 * (size_t) size);
        slotData = AlignedFloats (slots.size() * (4 * (size_t) stride + 4 * (size_t) size));

        try
        {
            // Filters without taps are unit impulses, so this set passes each input unchanged to
            // its output, mid or side.
            const std::vector<ConvolutionSet::Filter> unitImpulses (numInputs);
            passThrough = std::make_unique<ConvolutionSet> (*newTransform, unitImpulses.data(), (int) numInputs);
        }
        catch (...)
        {
            passThrough = nullptr;
        }

        // With no inputs an empty window array is expected and is not a failure.
        if ((numInputs > 0 && windows.isEmpty()) || slotData.isEmpty() || passThrough == nullptr || ! passThrough->isValid())
            return false;

        partitionSize = size;
        spectrumStride = stride;
        numBins = newTransform->getNumBins();

        auto* data = slotData.get();

        for (auto& slot : slots)
        {
            // Each slot gets a tail and sums of two spectra each (mid, then side), then output of
            // two partitions for mid and two for side: 4 strides + 4 partitions in all.
            slot.tail = data;
            slot.sums = data + 2 * spectrumStride;
            slot.output = data + 4 * spectrumStride;
            data += 4 * spectrumStride + 4 * partitionSize;
        }

        current->set = passThrough.get();
        transform = std::move (newTransform);
    }

    reset();
    return isPrepared();
}

void MidSideConvolution::installNow (std::unique_ptr<ConvolutionSet> set)
{
    deleteHeldSets();

    if (! isPrepared())
        return;

    // A set that is null, invalid or of another partition size is freed on return, and the inputs
    // pass through instead. There is no crossfade.
    current->set = set != nullptr && set->getPartitionSize() == partitionSize && set->isValid() ? set.release() : passThrough.get();
    reset();
}

void MidSideConvolution::releaseRetired()
{
    for (;;)
    {
        ConvolutionSet* set = nullptr;

        {
            const auto scope = retiredFifo.read (1);

            if (scope.blockSize1 == 0)
                return;

            // The entry goes back to the queue when this scope ends, before the delete, so a slow
            // delete does not hold it.
            set = std::exchange (retiredSets[(size_t) scope.startIndex1], nullptr);
        }

        delete set;
    }
}

//==============================================================================
bool MidSideConvolution::canTakeSet() const noexcept
{
    // Three is the most that can be held at once: the staged set, the current one and the one
    // fading out. With that much room each can be retired later without the queue filling up.
    return staged == nullptr && retiredFifo.getFreeSpace() >= 3;
}

void MidSideConvolution::takeSet (ConvolutionSet* set) noexcept
{
    jassert (canTakeSet());

    if (set == nullptr)
        return;

    if (staged != nullptr || set->getPartitionSize() != partitionSize || ! set->isValid())
    {
        // The caller has given up ownership, and this thread must not free memory, so an unusable
        // set goes the same way as a replaced one.
        retire (set);
        return;
    }

    staged = set;
}

void MidSideConvolution::dropStagedSet() noexcept
{
    // Room for every set held is kept, so the staged one always fits into the queue.
    retire (std::exchange (staged, nullptr));
}

void MidSideConvolution::retire (ConvolutionSet* set) noexcept
{
    if (set == nullptr || set == passThrough.get())
        return;

    const auto scope = retiredFifo.write (1);

    // canTakeSet keeps room for every set held, so this never fails; if it did, the set
    // would rather leak than be freed here.
    jassert (scope.blockSize1 == 1);

    if (scope.blockSize1 == 1)
        retiredSets[(size_t) scope.startIndex1] = set;
}

// Forgets the past input but keeps the current set and a staged one. A crossfade under way ends at
// once on the new set.
void MidSideConvolution::reset() noexcept
{
    if (fading != nullptr)
    {
        retire (std::exchange (fading->set, nullptr));
        fading = nullptr;
    }

    windows.clear();
    fill = windowChannels = partitionInputs = transformedChannels = 0;

    if (isPrepared() && current->set != nullptr)
    {
        current->set->clearHistory();
        juce::FloatVectorOperations::clear (current->tail, 2 * spectrumStride);
    }
}

//==============================================================================
void MidSideConvolution::process (const float* const* inputs, int numInputs, float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    if (! isPrepared() || current->set == nullptr)
    {
        juce::FloatVectorOperations::clear (left, numSamples);
        juce::FloatVectorOperations::clear (right, numSamples);
        return;
    }

    numInputs = juce::jlimit (0, getNumInputs(), numInputs);

    for (int done = 0; done < numSamples;)
    {
        if (fill == 0)
        {
            // Sets change between partitions, where the delay line holds whole partitions. With
            // two slots, a staged set also waits until the running crossfade is over.
            if (staged != nullptr && fading == nullptr)
                installStaged();

            startPartition();
        }

        // A piece never crosses a partition boundary: with partitions of 128 and 100 samples
        // filled, a block of 64 is rendered as 28 and then 36.
        const auto n = juce::jmin (numSamples - done, partitionSize - fill);
        renderPiece (inputs, numInputs, done, n, left + done, right + done);
        done += n;
        fill += n;

        if (fill == partitionSize)
            endPartition();
    }
}

void MidSideConvolution::renderPiece (const float* const* inputs, int numInputs, int offset, int n, float* left, float* right) noexcept
{
    for (int c = 0; c < numInputs; ++c)
        juce::FloatVectorOperations::copy (window (c) + partitionSize + fill, inputs[c] + offset, n);

    partitionInputs = juce::jmax (partitionInputs, numInputs);
    // Counts the channels whose window may hold sound. When the inputs drop from 16 to 4, it stays
    // at 16 for one more partition, because the previous halves still hold the other twelve.
    windowChannels = juce::jmax (windowChannels, numInputs);

    transformInputs();
    sumPiece (*current);

    // The transform spans two partitions and its first half is spoilt by wrap-around, so the
    // output is read from the second half, at the place where the input was written.
    const auto* mid = current->output + partitionSize + fill;
    const auto* side = mid + 2 * partitionSize;

    if (fading == nullptr)
    {
        for (int i = 0; i < n; ++i)
        {
            left[i] = mid[i] + side[i];
            right[i] = mid[i] - side[i];
        }

        return;
    }

    sumPiece (*fading);

    const auto* oldMid = fading->output + partitionSize + fill;
    const auto* oldSide = oldMid + 2 * partitionSize;
    const auto step = 1.0f / (float) fadeLength;

    for (int i = 0; i < n; ++i)
    {
        // Climbs from 1 / fadeLength to 1 at the last sample of the fade; the limit covers a piece
        // that runs on past it.
        const auto gain = juce::jmin (1.0f, (float) (fadePosition + i + 1) * step);
        const auto m = oldMid[i] + gain * (mid[i] - oldMid[i]);
        const auto s = oldSide[i] + gain * (side[i] - oldSide[i]);
        left[i] = m + s;
        right[i] = m - s;
    }

    fadePosition += n;

    if (fadePosition >= fadeLength)
    {
        retire (std::exchange (fading->set, nullptr));
        fading = nullptr;
    }
}

void MidSideConvolution::transformInputs() noexcept
{
    // Only inputs that a set renders need their spectrum; the rest of each window is zero.
    auto& set = *current->set;
    auto* other = fading != nullptr ? fading->set : nullptr;
    const auto rendered = juce::jmax (set.getNumChannels(), other != nullptr ? other->getNumChannels() : 0);
    transformedChannels = juce::jmin (rendered, windowChannels);

    // Straight into the newest slot of the delay line of the set that renders the input.
    for (int c = 0; c < transformedChannels; ++c)
    {
        auto* spectrum = c < set.getNumChannels() ? set.getHistory (c, 0) : other->getHistory (c, 0);
        transform->forward (window (c), spectrum);

        // Both sets need this spectrum in their own delay lines; copying it saves a second
        // transform.
        if (other != nullptr && c < set.getNumChannels() && c < other->getNumChannels())
            juce::FloatVectorOperations::copy (other->getHistory (c, 0), spectrum, spectrumStride);
    }
}

void MidSideConvolution::sumPiece (Slot& slot) noexcept
{
    auto& set = *slot.set;
    // Starts from a copy, since the tail is needed again by the next piece of this partition,
    // while the first filter partition is computed afresh over the longer input.
    juce::FloatVectorOperations::copy (slot.sums, slot.tail, 2 * spectrumStride);

    for (int c = 0; c < juce::jmin (transformedChannels, set.getNumChannels()); ++c)
    {
        const auto* h = set.getFilterSpectrum (c, 0);
        spectrum::multiplyAdd (set.getHistory (c, 0), h, h + spectrumStride, outputSums (slot.sums, c), numBins);
    }

    transform->inverse (slot.sums, slot.output);
    transform->inverse (slot.sums + spectrumStride, slot.output + 2 * partitionSize);
}

void MidSideConvolution::startPartition() noexcept
{
    for (auto* slot : { current, fading })
    {
        if (slot != nullptr)
        {
            // Advancing first makes the partition just completed number 1, which is where
            // computeTail begins to read.
            slot->set->advanceHistory();
            computeTail (*slot);
        }
    }
}

void MidSideConvolution::endPartition() noexcept
{
    for (auto* slot : { current, fading })
    {
        if (slot == nullptr)
            continue;

        // The newest slot held the oldest partition before; where no transform overwrote it,
        // the window was silent.
        auto& set = *slot->set;
        const auto transformed = juce::jmin (transformedChannels, set.getNumChannels());

        for (int c = transformed; c < juce::jmin (set.liveChannels, set.getNumChannels()); ++c)
            juce::FloatVectorOperations::clear (set.getHistory (c, 0), spectrumStride);

        // Does not shrink when inputs stop, as older partitions of those channels may still sound.
        set.liveChannels = juce::jmax (set.liveChannels, transformed);
    }

    // The current partition becomes the previous one. Inputs not given during it now have
    // an all-zero window.
    for (int c = 0; c < windowChannels; ++c)
    {
        auto* w = window (c);
        juce::FloatVectorOperations::copy (w, w + partitionSize, partitionSize);
        juce::FloatVectorOperations::clear (w + partitionSize, partitionSize);
    }

    windowChannels = partitionInputs;
    partitionInputs = 0;
    fill = 0;
}

void MidSideConvolution::computeTail (Slot& slot) noexcept
{
    auto& set = *slot.set;
    juce::FloatVectorOperations::clear (slot.tail, 2 * spectrumStride);

    for (int c = 0; c < set.liveChannels; ++c)
    {
        auto* sums = outputSums (slot.tail, c);

        // Starts at 1 because partition 0 meets the input still arriving, which sumPiece adds. The
        // partitions here are complete, so their sum holds for the whole partition.
        for (int k = 1; k < set.getNumPartitions (c); ++k)
        {
            const auto* h = set.getFilterSpectrum (c, k);
            spectrum::multiplyAdd (set.getHistory (c, k), h, h + spectrumStride, sums, numBins);
        }
    }
}

void MidSideConvolution::installStaged() noexcept
{
    auto* incoming = std::exchange (staged, nullptr);
    // The other slot is free here, since process calls this only when nothing is fading. The
    // startPartition that follows advances both sets and computes both tails.
    auto* target = current == &slots[0] ? &slots[1] : &slots[0];

    copyHistory (*current->set, *incoming);
    target->set = incoming;
    fading = current;
    current = target;
    fadePosition = 0;
}

void MidSideConvolution::copyHistory (ConvolutionSet& from, ConvolutionSet& to) const noexcept
{
    // Between partitions, so every slot holds a whole partition's spectrum; the newest slot
    // of the new set becomes the next partition's, so it needs none.
    const auto channels = juce::jmin (from.liveChannels, to.getNumChannels());
    // One less than the new set's length, as its oldest slot is overwritten next: a set of 3
    // partitions takes 2, one of 40 takes 16 if the old set has as many.
    const auto depth = juce::jmin (from.getHistoryLength(), to.getHistoryLength() - 1, maxCopiedPartitions);

    for (int c = 0; c < channels; ++c)
        for (int k = 0; k < depth; ++k)
            juce::FloatVectorOperations::copy (to.getHistory (c, k), from.getHistory (c, k), spectrumStride);

    to.liveChannels = channels;
}
