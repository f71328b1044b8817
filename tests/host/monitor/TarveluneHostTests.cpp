// Loads the built Tarvelune.vst3 through the framework's VST 3 hosting and drives it as a
// host would.

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "HostedPluginLoader.h"
#include "SampleCensus.h"
#include "TemporaryAppData.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
using Set = juce::AudioChannelSet;

// A load error is recorded as a non-fatal failure and the instance is returned even if null, so a
// caller must check the pointer before using it. The loader is passed in so that it can outlive
// the instance.
std::unique_ptr<juce::AudioPluginInstance> loadTarvelune (HostedPluginLoader& loader, double rate = 48000.0, int block = 512)
{
    juce::String error;
    auto instance = loader.loadVst3 (juce::File (TARVELUNE_VST3_PATH), rate, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

// Finds a parameter by its displayed name and returns null if none matches. Session dereferences
// the result directly, so a renamed parameter has to be renamed here in the tests as well.
juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return p;

    return nullptr;
}

void setPlainValue (juce::AudioProcessorParameter& p, float normalised)
{
    p.setValueNotifyingHost (normalised);
}

/** Prepares the plug-in with a method and runs blocks of it; fill (ch, i) gives the input. */
struct Session
{
    // The method index 0 to 3 is spread over the normalised range 0 to 1, so method 2 is set as
    // 0.667. It is set before prepareToPlay, so that the plug-in is activated with the choice
    // already made.
    explicit Session (juce::AudioPluginInstance& p, int method, double rate = 48000.0, int block = 512)
        : plugin (p), blockSize (block)
    {
        setPlainValue (*parameterNamed (plugin, "Conversion Method"), (float) method / 3.0f);
        plugin.setRateAndBufferSizeDetails (rate, block);
        plugin.prepareToPlay (rate, block);
    }

    // Pairs with the constructor's prepareToPlay. Only a reference to the plug-in is held, so a
    // session must end before the plug-in is destroyed, and before another session prepares the
    // same instance.
    ~Session() { plugin.releaseResources(); }

    // Processes one block in place and returns the buffer, with the outputs in its first channels.
    // startSample is added to the index that fill sees, so a signal can go on from block to block;
    // left at 0, each call starts the signal again.
    template <typename Fill>
    juce::AudioBuffer<float> run (int numSamples, Fill&& fill, int startSample = 0)
    {
        // Input and output share the buffer, so it needs the larger channel count: 64 for the
        // default layout with 64 inputs and 2 outputs.
        juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), numSamples);

        // fill is called for a whole channel before the next one, which matters to a fill that
        // draws random numbers.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, ch < plugin.getTotalNumInputChannels() ? fill (ch, startSample + i) : 0.0f);

        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
        return buffer;
    }

    juce::AudioPluginInstance& plugin;
    int blockSize;
};

// A unit impulse on one channel at index 0. Since run() counts from 0 by default, each call
// without a startSample gets a new impulse.
auto unitSampleOn (int channel)
{
    return [channel] (int ch, int i) { return ch == channel && i == 0 ? 1.0f : 0.0f; };
}

class TarveluneHost : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use plugin
        // without a null check.
        plugin = loadTarvelune (loader);
        ASSERT_NE (plugin, nullptr) << "could not load " << TARVELUNE_VST3_PATH;
    }

    // Declared before plugin, because members are destroyed in reverse order and the instance must
    // go before the loader that made it.
    HostedPluginLoader loader;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_F (TarveluneHost, IdentityAndBuses)
{
    EXPECT_EQ (plugin->getName(), "Tarvelune");

    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.manufacturerName, "Vqk Plugins");
    EXPECT_EQ (description.version, "1.5.3");
    EXPECT_EQ (description.category, "Spatial|Fx|Ambisonics|Up-Downmix");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());

    // Fatal, because the loop below dereferences the bus at each index. Four buses of 16 channels
    // make the 64 channels of 7th order, (7 + 1) squared.
    ASSERT_EQ (plugin->getBusCount (true), 4);

    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ (plugin->getBus (true, b)->getName(), "7th Order input");
        EXPECT_EQ (plugin->getBus (true, b)->getNumberOfChannels(), 16);
    }

    EXPECT_EQ (plugin->getTotalNumInputChannels(), 64);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Stereo Output");
    EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), Set::stereo());
}

TEST_F (TarveluneHost, RefusesLayoutsItCannotDecode)
{
    // Changes all the input buses to the same set and leaves the output as it is, so a refusal can
    // only come from the input side.
    auto layoutWithInput = [&] (const Set& set)
    {
        auto layout = plugin->getBusesLayout();

        for (auto& bus : layout.inputBuses)
            bus = set;

        return layout;
    };

    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutWithInput (Set::ambisonic (3))));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutWithInput (Set::ambisonic (1))));

    // 4th order needs 25 channels and is refused, while the 16 channels of 3rd order and the 4 of
    // 1st order are accepted above.
    for (const auto& set : { Set::mono(), Set::stereo(), Set::create5point1(), Set::ambisonic (4) })
        EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutWithInput (set))) << set.getDescription();

    // The inputs keep their accepted layout here, so only the six-channel output can cause the
    // refusal.
    auto surroundOut = plugin->getBusesLayout();
    surroundOut.outputBuses.getReference (0) = Set::create5point1();
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (surroundOut));

    // The default layout is still in force afterwards.
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 64);
}

TEST_F (TarveluneHost, Parameters)
{
    auto* method = parameterNamed (*plugin, "Conversion Method");
    auto* gain = parameterNamed (*plugin, "Gain");
    ASSERT_NE (method, nullptr);
    ASSERT_NE (gain, nullptr);

    EXPECT_FLOAT_EQ (method->getDefaultValue(), 1.0f);

    const char* texts[] = { "Stereo Decode", "UHJ Super Stereo (IIR)", "UHJ Super Stereo (FIR)", "Binaural" };

    for (int m = 0; m < 4; ++m)
        EXPECT_EQ (method->getText ((float) m / 3.0f, 100), texts[m]);

    // The range runs from -60 to 24 dB, 84 dB wide, so the default of 0 dB lies at 60 / 84, about
    // 0.714.
    EXPECT_NEAR (gain->getDefaultValue(), 60.0f / 84.0f, 1e-6f);
    EXPECT_EQ (gain->getLabel(), "dB");
    EXPECT_EQ (gain->getText (0.0f, 100).getFloatValue(), -60.0f);
    EXPECT_EQ (gain->getText (1.0f, 100).getFloatValue(), 24.0f);
    // 31 / 84 of the range is -60 + 31 = -29 dB, a whole number that must still show its decimal.
    EXPECT_EQ (gain->getText (31.0f / 84.0f, 100), "-29.0") << "one decimal, as the 0.1 dB step";
}

TEST_F (TarveluneHost, ProcessesCleanlyAtEveryRateAndBlockSize)
{
    for (int m = 0; m < 4; ++m)
    {
        for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0, 32000.0 })
        {
            for (int block : { 1, 37, 512 })
            {
                SCOPED_TRACE ("method " + juce::String (m) + ", " + juce::String (rate) + " Hz, block " + juce::String (block));
                // Prepared for 512 samples whatever the block size, so the shorter blocks also
                // test that the plug-in takes fewer samples than it was prepared for.
                Session session (*plugin, m, rate, 512);
                // The fixed seed makes a failure repeatable: each combination starts from the same
                // random sequence.
                juce::Random random (42);
                SampleCensus census;

                // Runs whole blocks until at least 4096 samples are done; with 37 samples that is
                // 111 blocks, or 4107 samples.
                for (int start = 0; start < 4096; start += block)
                {
                    const auto out = session.run (block, [&] (int ch, int i)
                                                  {
                                                      // i counts on across blocks because start is passed
                                                      // to run(), so the noise fades over the whole run,
                                                      // to about 0.0003 of its level at sample 4096.
                                                      const auto decay = std::exp (-0.002f * (float) i);
                                                      return decay * (random.nextFloat() * 2.0f - 1.0f) / (float) (ch + 1);
                                                  }, start);
                    census.add (out, block);
                }

                EXPECT_EQ (census.notANumber, 0);
                EXPECT_EQ (census.infinite, 0);
                EXPECT_EQ (census.subnormal, 0);
            }
        }
    }
}

TEST_F (TarveluneHost, DecodesAsSpecifiedAndReportsLatency)
{
    {
        Session session (*plugin, 0);
        // An impulse on channel 0 gives 0.5 in both ears, and one on channel 1 gives 0.5 left and
        // -0.5 right: left is half the sum of the two channels and right half their difference.
        auto out = session.run (64, unitSampleOn (0));
        EXPECT_EQ (plugin->getLatencySamples(), 0);
        EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.5f);
        EXPECT_FLOAT_EQ (out.getSample (1, 0), 0.5f);
        out = session.run (64, unitSampleOn (1));
        EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.5f);
        EXPECT_FLOAT_EQ (out.getSample (1, 0), -0.5f);
    }

    for (int m : { 1, 2 })
    {
        Session session (*plugin, m);
        // Channel 2 is the height component in ambisonic channel order. The comparison is with
        // exact zero, so even a tiny share of it in either ear fails.
        const auto out = session.run (512, [] (int ch, int i) { return ch == 2 ? std::sin (0.05f * (float) i) : 0.0f; });
        EXPECT_EQ (out.getMagnitude (0, 0, 512), 0.0f) << "Z alone, method " << m;
        EXPECT_EQ (out.getMagnitude (1, 0, 512), 0.0f) << "Z alone, method " << m;
    }

    {
        Session session (*plugin, 2);
        const auto out = session.run (512, unitSampleOn (0));
        EXPECT_EQ (plugin->getLatencySamples(), 128);
        const auto* left = out.getReadPointer (0);
        // Compares absolute values, so that a negative peak would be found too; subtracting left
        // turns the pointer into a sample index.
        const auto peak = std::max_element (left, left + 512, [] (float a, float b) { return std::abs (a) < std::abs (b); }) - left;
        EXPECT_EQ (peak, 128);
        // The impulse appears at the reported latency with 0.5 * 0.9397 = 0.4699. Its neighbours
        // have opposite signs, about -0.1089 after and 0.1089 before, so a filter reversed in time
        // or with its sign flipped would fail.
        EXPECT_NEAR (left[128], 0.5f * 0.9397f, 1e-5f);
        EXPECT_NEAR (left[129], -0.5f * 0.342f * 0.6366118f, 1e-5f);
        EXPECT_NEAR (left[127], 0.5f * 0.342f * 0.6366118f, 1e-5f);
    }

    {
        // The method reaches the plug-in with the next block; the host reads the new latency
        // when it activates the plug-in again.
        Session session (*plugin, 1);
        session.run (16, unitSampleOn (0));
        // Activates the plug-in again inside the session; the session's destructor then releases
        // this second activation.
        plugin->releaseResources();
        plugin->prepareToPlay (48000.0, 512);
        EXPECT_EQ (plugin->getLatencySamples(), 0);
    }
}

TEST_F (TarveluneHost, GainRampsAcrossOneBlock)
{
    Session session (*plugin, 0, 48000.0, 4);
    auto* gain = parameterNamed (*plugin, "Gain");
    // A constant 2.0 on channel 0 decodes to 1.0 in each ear, so the output samples read directly
    // as the gain.
    auto input = [] (int ch, int) { return ch == 0 ? 2.0f : 0.0f; };

    // Plays one block at the default 0 dB, so that the ramp has 1.0 to start from.
    session.run (4, input);
    gain->setValueNotifyingHost (54.0f / 84.0f); // -6 dB
    const auto ramp = session.run (4, input);
    // 54 / 84 is -6 dB, a factor of 0.5012. Each of the four samples goes down by (1 - 0.5012) / 4
    // = 0.1247, starting at the old gain, so the target is first reached in the next block.
    const float expected[] = { 1.0f, 0.8753f, 0.7506f, 0.6259f };

    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (ramp.getSample (0, i), expected[i], 1e-3f) << i;

    const auto steady = session.run (4, input);
    EXPECT_NEAR (steady.getSample (1, 2), 0.5012f, 1e-3f);
}

TEST_F (TarveluneHost, StateSurvivesASaveAndRestore)
{
    auto* method = parameterNamed (*plugin, "Conversion Method");
    auto* gain = parameterNamed (*plugin, "Gain");
    juce::Random random (7);

    method->setValueNotifyingHost (1.0f / 3.0f);
    // Rounded to 1 / 840 of the range, which is 0.1 dB of 84 dB, so that the plug-in's own step
    // does not move the value before it is compared.
    const auto gainValue = (float) juce::roundToInt (random.nextFloat() * 840.0f) / 840.0f;
    gain->setValueNotifyingHost (gainValue);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    // A second instance starts from the defaults, so the values found in it below must have come
    // from the state.
    auto restored = loadTarvelune (loader);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_NEAR (parameterNamed (*restored, "Conversion Method")->getValue(), 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR (parameterNamed (*restored, "Gain")->getValue(), gainValue, 1e-5f);

    juce::MemoryBlock again;
    restored->getStateInformation (again);
    // Saving again must give the same bytes, which also covers the parts of the state that no
    // parameter shows.
    EXPECT_EQ (state, again);

    // A state from another product changes nothing.
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("JrqsoltaParams"), foreign);
    restored->setStateInformation (foreign.getData(), (int) foreign.getSize());
    EXPECT_NEAR (parameterNamed (*restored, "Conversion Method")->getValue(), 1.0f / 3.0f, 1e-6f);
}

namespace
{
/** A 100 Hz tone on the first numChannels channels, each with its own phase; its own
    sample-to-sample steps are small, and a filter set that changes at once makes a step. */
float tone (int channel, int sample)
{
    // A period is 480 samples at 48 kHz, and neighbouring samples differ by at most about 0.1 *
    // 0.0131 = 0.0013, so a jump in the output stands out.
    return 0.1f * std::sin (2.0f * juce::MathConstants<float>::pi * 100.0f * (float) sample / 48000.0f + 0.3f * (float) channel);
}

/** Runs the plug-in for numSamples in 256-sample blocks and appends both ears to ears. The
    blocks come about as fast as a host's would, so that the loader thread reads a new set
    while the audio plays. */
template <typename Fill>
void play (Session& session, std::array<std::vector<float>, 2>& ears, int numSamples, Fill&& fill)
{
    // Whole blocks only, so the length is rounded up: 48000 samples take 188 blocks and append
    // 48128 samples.
    for (int done = 0; done < numSamples; done += 256)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        // The samples gathered so far give the position, so the tone keeps its phase over blocks
        // and over several calls with the same ears.
        const auto start = (int) ears[0].size();
        const auto out = session.run (256, fill, start);

        for (int ear = 0; ear < 2; ++ear)
            for (int i = 0; i < 256; ++i)
                ears[(size_t) ear].push_back (out.getSample (ear, i));
    }
}

// The largest difference between neighbours, counting the step into from and leaving out to. It
// starts at 1 at the earliest, since each sample is compared with the one before it; an empty
// range gives 0.
float largestStep (const std::vector<float>& x, int from, int to)
{
    float step = 0.0f;

    for (int i = juce::jmax (1, from); i < to; ++i)
        step = std::max (step, std::abs (x[(size_t) i] - x[(size_t) i - 1]));

    return step;
}

/** Where the rendering changes (from changeAt on), no step is larger than the steady signal's
    own before the change and after it has settled (the last 0.3 s). */
void expectNoStep (const std::array<std::vector<float>, 2>& ears, int changeAt)
{
    // The signal must be longer than changeAt plus 14400 samples, or there is nothing between the
    // change and the settled part to look at.
    for (const auto& ear : ears)
    {
        const auto end = (int) ear.size();
        const auto settled = end - 14400;
        // The first 4800 samples, 0.1 s, are left out so that the start of the sound does not
        // raise the limit.
        const auto own = std::max (largestStep (ear, 4800, changeAt), largestStep (ear, settled, end));
        // Without this, silence would pass: all the steps would be 0 and the comparison below
        // would hold.
        EXPECT_GT (own, 0.0f);
        EXPECT_LE (largestStep (ear, changeAt, settled), 1.1f * own);
    }
}

/** The hosted plug-in's state with its XML changed. The framework's VST 3 hosting keeps the
    component's state, base64, in its own XML; that state is the plug-in's block ("VC2!",
    32-bit length, XML text, zero byte) followed by the wrapper's private data. */
juce::MemoryBlock changedState (juce::AudioPluginInstance& plugin, const std::function<void (juce::XmlElement&)>& change)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

    // An empty block stands for a state that could not be taken apart; the callers check its size
    // before they use it.
    if (wrapper == nullptr || wrapper->getChildByName ("IComponent") == nullptr)
        return {};

    auto* component = wrapper->getChildByName ("IComponent");
    juce::MemoryBlock componentState;
    componentState.fromBase64Encoding (component->getAllSubText());

    // The 9 bytes are four for the marker, four for the length and one for the closing zero, so
    // 200 bytes of XML make a block of 209. What follows belongs to the wrapper.
    const auto blockSize = 9 + (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (componentState.getData()) + 4);
    auto state = juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) blockSize);

    if (state == nullptr)
        return {};

    change (*state);
    juce::MemoryBlock newComponentState;
    juce::AudioProcessor::copyXmlToBinary (*state, newComponentState);
    // The wrapper's private data goes back unchanged behind the new block, whose length may differ
    // from the old one's.
    newComponentState.append (static_cast<const char*> (componentState.getData()) + blockSize, componentState.getSize() - blockSize);

    // The old text has to go first, since getAllSubText joins all text elements and would return
    // both encodings as one.
    component->deleteAllTextElements();
    component->addTextElement (newComponentState.toBase64Encoding());

    juce::MemoryBlock newHostState;
    juce::AudioProcessor::copyXmlToBinary (*wrapper, newHostState);
    return newHostState;
}

/** The hosted plug-in's state naming another filter set. */
juce::MemoryBlock stateNamingSet (juce::AudioPluginInstance& plugin, const juce::String& setName)
{
    return changedState (plugin, [&] (juce::XmlElement& state) { state.setAttribute ("currentHRTF", setName); });
}
} // namespace

TEST_F (TarveluneHost, AStoredValueThatIsNotAFiniteNumberLeavesNoParameterNaN)
{
    Session session (*plugin, 0);
    auto* gain = parameterNamed (*plugin, "Gain");
    gain->setValueNotifyingHost (0.25f);
    // Runs a block so that the gain has reached the plug-in before its state is taken.
    session.run (512, unitSampleOn (0));

    const auto block = changedState (*plugin, [] (juce::XmlElement& state)
    {
        // Covers two kinds of non-finite value: the gain gets "nan" and the other parameters get
        // "-inf".
        for (auto* parameter : state.getChildWithTagNameIterator ("PARAM"))
            parameter->setAttribute ("value", parameter->getStringAttribute ("id") == "gain_dB" ? "nan" : "-inf");
    });

    ASSERT_GT (block.getSize(), 0u);
    plugin->setStateInformation (block.getData(), (int) block.getSize());
    // Another block gives the plug-in the chance to pass changed values on to the host's
    // parameters before they are read.
    const auto out = session.run (512, unitSampleOn (0));

    for (auto* parameter : plugin->getParameters())
    {
        EXPECT_TRUE (std::isfinite (parameter->getValue())) << parameter->getName (100);
        EXPECT_TRUE (parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f) << parameter->getName (100);
    }

    // Both keep the values they had.
    EXPECT_NEAR (gain->getValue(), 0.25f, 1.0e-4f);
    EXPECT_EQ (parameterNamed (*plugin, "Conversion Method")->getValue(), 0.0f);
    EXPECT_TRUE (std::isfinite (out.getSample (0, 0)));
}

TEST_F (TarveluneHost, BinauralRendersWithoutLatency)
{
    Session session (*plugin, 3);
    EXPECT_EQ (plugin->getLatencySamples(), 0);

    // The response starts with the impulse, at any position in a block (before it there is
    // only the transforms' rounding).
    for (int at : { 0, 77 })
    {
        // With the impulse at 0 the range before it is empty and only the onset check counts; with
        // 77, the samples 0 to 76 must be quiet and the response must show within samples 77 to
        // 80.
        const auto out = session.run (512, [at] (int ch, int i) { return ch == 0 && i == at ? 1.0f : 0.0f; });
        EXPECT_LT (out.getMagnitude (0, 0, at), 1e-6f) << at;
        EXPECT_GT (out.getMagnitude (0, at, 4), 1e-4f) << at;
        // A silent block lets the response die away, so that its tail is not taken for output
        // ahead of the next impulse.
        session.run (512, [] (int, int) { return 0.0f; });
    }
}

TEST_F (TarveluneHost, OrderChangeWhilePlayingHasNoStep)
{
    Session session (*plugin, 3);
    std::array<std::vector<float>, 2> ears;

    // 3rd order, then orders 2 and 3 fade out over 100 ms: the detector moves to 1st order
    // and the set of that order replaces the 3rd-order one while the tone plays on.
    const auto changeAt = 48000;
    auto thirdThenFirst = [changeAt] (int ch, int i)
    {
        // The four channels of orders 0 and 1 stay at full level. The others are clamped to 1
        // before the change, stand at 0.5 at sample 50400 and reach 0 at 52800.
        const auto fade = ch < 4 ? 1.0f : juce::jlimit (0.0f, 1.0f, 1.0f - (float) (i - changeAt) / 4800.0f);
        return ch < 16 ? fade * tone (ch, i) : 0.0f;
    };

    // Exactly 375 blocks. That leaves 43200 samples after the fade, so the last 14400 that serve
    // as the settled signal come well after the new set should have taken over.
    play (session, ears, 96000, thirdThenFirst);
    expectNoStep (ears, changeAt);
}

// Does not use the fixture, whose SetUp would load the plug-in before the set is written. The
// folder is declared first, so it is also destroyed last, after the plug-in and the loader.
TEST (TarveluneHostSets, SetSwitchWhilePlayingHasNoStep)
{
    // A stored set of 7th order whose filters differ from the built-in set's.
    TemporaryAppData appData;
    appData.writeSet ("Other", 7, 48000, 64, 256, [] (int c, int i)
                      {
                          // The sign and level change with c % 3 and the cosine turns faster as c
                          // grows, so the filters differ from each other; by i = 255 they have
                          // decayed to about 3e-6 of their start.
                          return (c % 3 == 0 ? 0.3f : -0.2f) * std::exp (-0.05f * (float) i) * std::cos (0.2f * (float) (i * (c + 1)));
                      });

    HostedPluginLoader loader;
    auto plugin = loadTarvelune (loader);
    ASSERT_NE (plugin, nullptr);

    Session session (*plugin, 3);
    std::array<std::vector<float>, 2> ears;
    auto seventhOrder = [] (int ch, int i) { return tone (ch, i); };

    play (session, ears, 48000, seventhOrder);
    const auto before = ears;

    const auto state = stateNamingSet (*plugin, "Other");
    ASSERT_GT (state.getSize(), 0u);
    // The state is set in the middle of the session, without a release, so the next blocks carry
    // on from the running sound.
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    play (session, ears, 48000, seventhOrder);

    // The first play() rounds up to 48128 samples, so the range checked begins 128 samples before
    // the switch and is sure to include it.
    expectNoStep (ears, 48000);

    // The other set is the one playing now: one period later the tone differs from the one
    // the built-in set rendered.
    float difference = 0.0f;

    // The two windows start at 95520 and 47520, 48000 samples or 100 whole periods apart. The tone
    // has the same phase in both, so a difference comes from the filters.
    for (int i = 0; i < 480; ++i)
        difference = std::max (difference, std::abs (ears[0][(size_t) (96000 - 480 + i)] - before[0][(size_t) (48000 - 480 + i)]));

    EXPECT_GT (difference, 0.01f);
}
