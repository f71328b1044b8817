/*
 * Checks the processor through its public interface: what it reports about itself, its parameters,
 * how preparing and the conversion method affect hold count and latency, and what its saved state
 * holds. Most tests construct the processor directly and play no audio; the latency test takes a
 * prepared one and runs silent blocks through it. The state tests use JUCE's binary XML form,
 * saving from one instance and restoring into another, with stateBlockWithRoot building further
 * blocks from text. Steps within a test build on each other, because the same instance is prepared
 * or restored several times.
 */
#include <gtest/gtest.h>

#include "ProcessorTestHelpers.h"

using vqk::platform::HostKind;

TEST (HalvenorProcessor, Identity)
{
    HalvenorAudioProcessor p (rulesFor (HostKind::other));
    EXPECT_EQ (p.getName(), "Tarvelune");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getThreadName(), "SofaProcess");
    EXPECT_FALSE (p.isThreadRunning());
}

TEST (HalvenorProcessor, Parameters)
{
    HalvenorAudioProcessor p (rulesFor (HostKind::other));
    auto* method = dynamic_cast<juce::AudioParameterFloat*> (p.parameters.getParameter ("method"));
    auto* gain = dynamic_cast<juce::AudioParameterFloat*> (p.parameters.getParameter ("gain_dB"));
    ASSERT_NE (method, nullptr);
    ASSERT_NE (gain, nullptr);

    EXPECT_EQ (method->getName (100), "Conversion Method");
    EXPECT_EQ (method->range.start, 0.0f);
    EXPECT_EQ (method->range.end, 3.0f);
    EXPECT_EQ (method->range.interval, 1.0f);
    EXPECT_EQ (method->get(), 3.0f);
    EXPECT_EQ (method->getLabel(), "");
    // The call goes through the base class because AudioParameterFloat keeps its own getText
    // private. It takes a normalised value, hence the conversion of method 1 first.
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (method)->getText (method->convertTo0to1 (1.0f), 100), "UHJ Super Stereo (IIR)");

    EXPECT_EQ (gain->getName (100), "Gain");
    EXPECT_EQ (gain->range.start, -60.0f);
    EXPECT_EQ (gain->range.end, 24.0f);
    EXPECT_FLOAT_EQ (gain->range.interval, 0.1f);
    EXPECT_EQ (gain->get(), 0.0f);
    EXPECT_EQ (gain->getLabel(), "dB");

    struct Case { float value; const char* text; };

    // Fractions are cut off, not rounded, so 2.9 still reads as method 2. Values outside 0 to 3
    // give an empty text.
    for (const auto& c : { Case { 0.0f, "Stereo Decode" }, Case { 1.0f, "UHJ Super Stereo (IIR)" }, Case { 2.0f, "UHJ Super Stereo (FIR)" },
                           Case { 2.9f, "UHJ Super Stereo (FIR)" }, Case { 3.0f, "Binaural" }, Case { 4.0f, "" }, Case { -1.0f, "" } })
        EXPECT_EQ (HalvenorAudioProcessor::methodToText (c.value, 0), c.text) << c.value;
}

TEST (HalvenorProcessor, PrepareTracksTheRate)
{
    HalvenorAudioProcessor p (rulesFor (HostKind::other));
    // The rate has a usable default before any prepare, but the filters count as available only
    // after prepareToPlay, even though 44100 Hz is accepted further down.
    EXPECT_EQ (p.preparedSampleRate.load(), 44100.0);
    EXPECT_FALSE (p.filtersAvailable.load());

    // JUCE's getSampleRate and getBlockSize return what this call stores, so it comes before
    // prepareToPlay, in the order a host uses.
    p.setRateAndBufferSizeDetails (48000.0, 512);
    p.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (p.filtersAvailable.load());
    // The hold is the number of whole blocks in 100 ms: 4800 samples / 512 = 9.375, so 9.
    EXPECT_EQ (p.orderDetector.holdBlocks, 9);

    p.setRateAndBufferSizeDetails (22050.0, 512);
    p.prepareToPlay (22050.0, 512);
    EXPECT_FALSE (p.filtersAvailable.load());
    EXPECT_EQ (p.preparedSampleRate.load(), 22050.0);

    p.setRateAndBufferSizeDetails (44100.0, 64);
    p.prepareToPlay (44100.0, 64);
    // 4410 samples / 64 = 68.9, which is cut down to 68. Filters are also available again after
    // the unsupported rate.
    EXPECT_EQ (p.orderDetector.holdBlocks, 68);

    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        p.setRateAndBufferSizeDetails (rate, 256);
        p.prepareToPlay (rate, 256);
        EXPECT_TRUE (p.filtersAvailable.load()) << rate;
    }
}

TEST (HalvenorProcessor, LatencyFollowsTheMethod)
{
    struct LatencyListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            // Hosts get this callback for other changes too, such as parameter info or programs,
            // so only those flagged as latency changes are counted.
            if (details.latencyChanged)
                ++latencyChanges;
        }
        int latencyChanges = 0;
    } listener;

    auto p = makePreparedProcessor (2);
    EXPECT_EQ (p->getLatencySamples(), 128);

    // The qualified name picks the audio processor's listener list; juce::Thread has an
    // addListener of its own.
    p->juce::AudioProcessor::addListener (&listener);
    // Method 2 has the same 128 samples as the default method 3 that is in use here, so nothing
    // changes for the host.
    p->updateLatencyForMethod (2);
    EXPECT_EQ (listener.latencyChanges, 0) << "setting the same latency again does not notify the host";

    setParameter (*p, "method", 0.0f);
    // The new method is checked only after a block has run. Going from 128 to 0 samples must reach
    // the host as exactly one notification.
    runBlock (*p, 64, [] (int, int) { return 0.0f; });
    EXPECT_EQ (p->getLatencySamples(), 0);
    EXPECT_EQ (p->method.load(), 0);
    EXPECT_EQ (listener.latencyChanges, 1);

    setParameter (*p, "method", 2.0f);
    runBlock (*p, 64, [] (int, int) { return 0.0f; });
    EXPECT_EQ (p->getLatencySamples(), 128);
    p->juce::AudioProcessor::removeListener (&listener);
}

namespace
{
// The text must be well-formed XML, since the result of parseXML is dereferenced without a test.
juce::MemoryBlock stateBlockWithRoot (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}
} // namespace

TEST (HalvenorProcessor, StateOfAFreshInstance)
{
    HalvenorAudioProcessor p (rulesFor (HostKind::other));
    juce::MemoryBlock block;
    p.getStateInformation (block);

    ASSERT_GT (block.getSize(), 8u);
    // These four bytes are the marker JUCE puts before the length and the XML text; marker and
    // length make up the 8 bytes asserted above.
    EXPECT_EQ (std::memcmp (block.getData(), "VC2!", 4), 0);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "JrqveluneParams");
    EXPECT_EQ (xml->getStringAttribute ("defaultHRTF"), "1");
    EXPECT_EQ (xml->getStringAttribute ("customHRTFPath"), "");
    EXPECT_EQ (xml->getStringAttribute ("currentHRTF"), "Google Resonance (YouTube360)");
    // One child for each of the two parameters; the set name and path are attributes of the root
    // instead.
    EXPECT_EQ (xml->getNumChildElements(), 2);
}

TEST (HalvenorProcessor, StateRoundTripAndForeignBlocks)
{
    HalvenorAudioProcessor source (rulesFor (HostKind::other));
    setParameter (source, "method", 1.0f);
    setParameter (source, "gain_dB", -12.5f);
    source.loadHrtfSet ("MyHead");

    juce::MemoryBlock block;
    source.getStateInformation (block);

    HalvenorAudioProcessor restored (rulesFor (HostKind::other));
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (restored.parameters.getRawParameterValue ("method")->load(), 1.0f);
    // The gain passes through text and the normalised range on its way back, so it is compared
    // with a small tolerance.
    EXPECT_NEAR (restored.parameters.getRawParameterValue ("gain_dB")->load(), -12.5f, 1e-4f);
    EXPECT_EQ (restored.getCurrentHrtfName(), "MyHead");

    // Another root, garbage and an empty block change nothing.
    const auto other = stateBlockWithRoot ("<OtherParams currentHRTF=\"X\"/>");
    restored.setStateInformation (other.getData(), (int) other.getSize());
    // Marker and length are valid here: 5 bytes, being the four characters and the terminating
    // zero that sizeof includes. Only the XML parser can turn this block down.
    const char garbage[] = "VC2!\x05\x00\x00\x00<abc";
    restored.setStateInformation (garbage, (int) sizeof (garbage));
    restored.setStateInformation (nullptr, 0);
    EXPECT_EQ (restored.getCurrentHrtfName(), "MyHead");
    EXPECT_EQ (restored.parameters.getRawParameterValue ("method")->load(), 1.0f);

    // A root that differs only in case is accepted, saved again with the canonical type, and a
    // missing property gets its default back.
    const auto lower = stateBlockWithRoot ("<jrqveluneparams customHRTFPath=\"/a/b.sofa\">"
                                           "<PARAM id=\"method\" value=\"0.0\"/><PARAM id=\"gain_dB\" value=\"3.0\"/></jrqveluneparams>");
    restored.setStateInformation (lower.getData(), (int) lower.getSize());
    EXPECT_EQ (restored.parameters.state.getType().toString(), "JrqveluneParams");
    EXPECT_EQ (restored.parameters.getRawParameterValue ("method")->load(), 0.0f);
    EXPECT_EQ (restored.parameters.getRawParameterValue ("gain_dB")->load(), 3.0f);
    // The block has no currentHRTF, so MyHead from the earlier restore must not survive.
    EXPECT_EQ (restored.getCurrentHrtfName(), "Google Resonance (YouTube360)");

    juce::MemoryBlock saved;
    restored.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (xml->getTagName(), "JrqveluneParams");
    // The path is kept and saved even though the set name has gone back to the default.
    EXPECT_EQ (xml->getStringAttribute ("customHRTFPath"), "/a/b.sofa");
    EXPECT_EQ (xml->getStringAttribute ("currentHRTF"), "Google Resonance (YouTube360)");
}
