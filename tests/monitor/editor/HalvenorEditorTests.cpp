/*
 * Drives the plugin's editor and compares what it shows with the state of the processor behind it:
 * layout, texts, colours, pictures and control values. A test first prepares the processor where
 * rate, method, bus layout or stored sets matter, then opens an editor on it with makeEditor().
 * Controls and parameters follow each other at once, while the status texts, the method picture
 * and the order badge are read after tick(), which lets the editor poll the processor. Snapshots
 * are taken at twice the size where pixels are counted, so component bounds are doubled before
 * they are used as image areas.
 */
#include "EditorTestSupport.h"

#include "CapturingLogger.h"
#include "ComponentSnapshots.h"
#include "Palette.h"
#include "PixelProbes.h"
#include "ScratchDesktop.h"

using namespace vqk::testing;

namespace
{
    juce::uint32 argb (juce::Colour c) { return c.getARGB(); }

    float rawValue (HalvenorAudioProcessor& p, const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

    /** Channel data of a given order: every channel up to it carries a unit sample. */
    auto impulsesUpToOrder (int order)
    {
        // An order n sound field has (n + 1) * (n + 1) channels: order 1 fills channels 0 to 3,
        // order 5 fills 0 to 35. Channels above that stay silent, which is what lets the processor
        // tell the order from the signal.
        return [order] (int ch, int i) { return i == 0 && ch < (order + 1) * (order + 1) ? 1.0f : 0.0f; };
    }

    /** The status texts' red, anti-aliased edges left out. */
    bool isStatusRed (juce::Colour c)
    {
        // Pure red (255, 0, 0) passes. An edge pixel blended half way to black, about (128, 0, 0),
        // fails on the first limit, so a count of these pixels is a low estimate of the text
        // drawn.
        return c.getRed() > 200 && c.getGreen() < 80 && c.getBlue() < 80;
    }
}

TEST_F (TarveluneEditorTest, SizeLayoutAndFixedTexts)
{
    auto& e = makeEditor();

    EXPECT_EQ (e.getWidth(), 375);
    EXPECT_EQ (e.getHeight(), 200);
    EXPECT_FALSE (e.isResizable());

    struct Case { juce::Component* component; juce::Rectangle<int> bounds; const char* name; };
    const Case cases[] = {
        { &Access::methodBox (e),        { 15, 15, 270, 35 },  "method box" },
        { &Access::sampleRateLabel (e),  { 15, 50, 270, 20 },  "sample-rate text" },
        { &Access::hrtfMissingLabel (e), { 15, 70, 270, 50 },  "missing-set text" },
        { &Access::methodImage (e),      { 15, 50, 270, 110 }, "method picture" },
        { &Access::hrtfButton (e),       { 235, 130, 50, 25 }, "HRTF button" },
        { &Access::currentHrtfLabel (e), { 15, 138, 270, 20 }, "set caption" },
        { &Access::orderDisplay (e),     { 10, 165, 30, 30 },  "order badge" },
        { &Access::gainSlider (e),       { 300, 10, 65, 130 }, "gain slider" },
        { &Access::gainLabel (e),        { 300, 140, 65, 20 }, "gain caption" },
        { &manager(),                    { 0, 0, 375, 200 },   "HRTF manager" },
    };

    // Later children lie on top; the manager above all.
    auto previousIndex = -1;

    for (const auto& c : cases)
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.name;

    // The list is in the expected stacking order, which is not the order of the table above. The
    // casts give the braced list one element type; without them it would not compile.
    for (auto* child : { (juce::Component*) &Access::methodBox (e), (juce::Component*) &Access::methodImage (e),
                         (juce::Component*) &Access::currentHrtfLabel (e), (juce::Component*) &Access::gainSlider (e),
                         (juce::Component*) &Access::gainLabel (e), (juce::Component*) &Access::hrtfButton (e),
                         (juce::Component*) &Access::orderDisplay (e), (juce::Component*) &Access::sampleRateLabel (e),
                         (juce::Component*) &Access::hrtfMissingLabel (e), (juce::Component*) &manager() })
    {
        const auto index = e.getIndexOfChildComponent (child);
        // getIndexOfChildComponent() returns -1 for a component that is not a child. As the
        // comparison starts from -1, a part that was never added to the editor fails here too.
        EXPECT_GT (index, previousIndex);
        previousIndex = index;
    }

    // The panel encloses the slider and its caption: the slider ends at 10 + 130 = 140, the
    // caption at 140 + 20 = 160, and the panel at 10 + 150 = 160.
    EXPECT_EQ (Access::gainPanel (e), juce::Rectangle<int> (300, 10, 65, 150));
    EXPECT_FALSE (manager().isVisible());
    EXPECT_TRUE (manager().isAlwaysOnTop());

    auto& box = Access::methodBox (e);
    // Stops the test on a wrong count, because the loop below reads four items by index.
    ASSERT_EQ (box.getNumItems(), 4);
    const char* items[] = { "Cardioid decode", "UHJ Super Stereo (IIR)", "UHJ Super Stereo (FIR)", "Binaural" };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (box.getItemText (i), items[i]);
        // Item ids start at 1 since a ComboBox uses id 0 for "nothing selected". The index, not
        // the id, is what matches the method parameter.
        EXPECT_EQ (box.getItemId (i), i + 1);
    }

    EXPECT_FALSE (box.isTextEditable());
    EXPECT_EQ (box.getJustificationType(), juce::Justification (juce::Justification::centred));

    auto& slider = Access::gainSlider (e);
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (slider.isTextBoxEditable());
    // This is the width that was asked for, kept as set although the slider itself is only 65
    // wide.
    EXPECT_EQ (slider.getTextBoxWidth(), 75);
    EXPECT_EQ (slider.getTextBoxHeight(), 20);
    EXPECT_EQ (slider.getTextValueSuffix(), " dB");
    EXPECT_TRUE (slider.getProperties().contains ("FromCentre"));
    EXPECT_DOUBLE_EQ (slider.getMinimum(), -60.0);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 24.0);

    EXPECT_EQ (Access::gainLabel (e).getText(), "Gain");
    EXPECT_TRUE (Access::gainLabel (e).getFont().isBold());
    EXPECT_FLOAT_EQ (Access::gainLabel (e).getFont().getHeight(), 15.0f);
    EXPECT_EQ (Access::hrtfButton (e).getButtonText(), "HRTF");

    const auto& caption = Access::currentHrtfLabel (e);
    EXPECT_FLOAT_EQ (caption.getFont().getHeight(), 9.0f);
    EXPECT_EQ (caption.getJustificationType(), juce::Justification (juce::Justification::left));
    EXPECT_EQ (argb (caption.findColour (juce::Label::textColourId)), 0xffffffffu);

    EXPECT_EQ (argb (Access::sampleRateLabel (e).findColour (juce::Label::textColourId)), 0xffff0000u);
    EXPECT_EQ (Access::sampleRateLabel (e).getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (argb (Access::hrtfMissingLabel (e).findColour (juce::Label::textColourId)), 0xffff0000u);
    EXPECT_EQ (argb (Access::hrtfMissingLabel (e).findColour (juce::Label::backgroundColourId)), 0x99000000u);
    EXPECT_EQ (Access::hrtfMissingLabel (e).getJustificationType(), juce::Justification (juce::Justification::centredTop));

    // The panels in panelGrey on the darker background, the footer below them.
    const auto image = e.createComponentSnapshot (e.getLocalBounds());
    // The snapshot has no scaling, so pixels are editor coordinates. The three points avoid other
    // parts: x = 12 is left of the method box, x = 303 is at the gain panel's edge beside the
    // centred caption, and x = 60 is right of the order badge, which ends at 40.
    EXPECT_TRUE (isNear (image.getPixelAt (12, 100), vqk::ui::panelGrey, 2));
    EXPECT_TRUE (isNear (image.getPixelAt (303, 145), vqk::ui::panelGrey, 2));
    EXPECT_TRUE (isNear (image.getPixelAt (60, 185), vqk::ui::panelGrey.darker (0.3f), 2));
}

TEST_F (TarveluneEditorTest, MethodBoxAndParameterFollowEachOther)
{
    auto& e = makeEditor();
    auto& box = Access::methodBox (e);

    for (const auto index : { 0, 2, 1, 3 })
    {
        // The synchronous notification runs the attachment before the call returns, so the
        // parameter can be read on the next line without a message loop.
        box.setSelectedItemIndex (index, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (rawValue (*processor, "method"), (float) index);
        EXPECT_EQ (processor->method.load(), index) << "the HRTF controls need no audio block";
    }

    // The host moves the parameter.
    for (const auto index : { 1, 3, 0, 2 })
    {
        setParameter (*processor, "method", (float) index);
        EXPECT_EQ (box.getSelectedItemIndex(), index);
        EXPECT_EQ (processor->method.load(), index);

        // The box has already followed the parameter at this point; the picture is checked only
        // after the editor's next poll.
        tick();
        EXPECT_EQ (Access::methodImage (e).methodIndex, index);
    }
}

TEST_F (TarveluneEditorTest, GainSliderAndParameterFollowEachOther)
{
    auto& e = makeEditor();
    auto& slider = Access::gainSlider (e);

    EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);

    slider.setValue (-6.0, juce::sendNotificationSync);
    // Compared with a tolerance because the value passes through the parameter's normalised float
    // form between slider and processor.
    EXPECT_NEAR (rawValue (*processor, "gain_dB"), -6.0f, 1e-4f);

    setParameter (*processor, "gain_dB", 12.5f);
    EXPECT_NEAR (slider.getValue(), 12.5, 1e-4);
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "12.5 dB");
}

TEST_F (TarveluneEditorTest, HrtfControlsShowOnlyForBinaural)
{
    auto& e = makeEditor();
    auto& box = Access::methodBox (e);

    // Binaural comes first and last, so the controls are seen to appear, to go away and to come
    // back. The last round also leaves the caption current for the text check after the loop.
    for (const auto method : { 3, 0, 1, 2, 3 })
    {
        box.setSelectedItemIndex (method, juce::sendNotificationSync);
        tick();

        const auto binaural = method == 3;
        EXPECT_EQ (Access::hrtfButton (e).isVisible(), binaural) << method;
        EXPECT_EQ (Access::currentHrtfLabel (e).isVisible(), binaural) << method;
        EXPECT_FALSE (Access::hrtfMissingLabel (e).isVisible()) << method;
        EXPECT_FALSE (Access::sampleRateLabel (e).isVisible()) << method;
    }

    EXPECT_EQ (Access::currentHrtfLabel (e).getText(), "Current HRTF: \n" + builtInName);

    // An open manager stays open whatever the method.
    e.buttonClicked (&Access::hrtfButton (e));
    // Opening the manager is a direct result of the click and needs no tick.
    EXPECT_TRUE (manager().isVisible());
    box.setSelectedItemIndex (0, juce::sendNotificationSync);
    tick();
    EXPECT_TRUE (manager().isVisible());

    manager().buttonClicked (&Access::closeButton (manager()));
    EXPECT_FALSE (manager().isVisible());

    // A restored project names its set at once, without audio; one without the property
    // names the built-in set.
    box.setSelectedItemIndex (3, juce::sendNotificationSync);

    for (const auto* name : { "MyHead", "" })
    {
        juce::MemoryBlock block;
        // The processor's own state is the starting point, so everything but the one attribute
        // stays as it was, including the binaural method that keeps the caption in use. "MyHead"
        // goes first: the second round then shows that a missing attribute brings back the
        // built-in name instead of leaving the previous one.
        processor->getStateInformation (block);
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

        if (*name != 0)
            xml->setAttribute ("currentHRTF", name);
        else
            xml->removeAttribute ("currentHRTF");

        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        processor->setStateInformation (block.getData(), (int) block.getSize());
        tick();
        EXPECT_EQ (Access::currentHrtfLabel (e).getText(), "Current HRTF: \n" + (*name != 0 ? juce::String (name) : builtInName));
    }
}

TEST_F (TarveluneEditorTest, UnsupportedRatesAreNamed)
{
    struct Case { double rate; const char* text; };
    // A null text means that the rate is supported and the label stays hidden. The 22050.5 case
    // keeps its fraction in the text, whereas 32000 is written without a decimal point.
    const Case cases[] = {
        { 32000.0, "Sample rate 32000 Hz is not supported!" },
        { 22050.5, "Sample rate 22050.5 Hz is not supported!" },
        { 48000.0, nullptr },
        { 192000.0, nullptr },
    };

    for (const auto& c : cases)
    {
        // The processor is replaced before the editor is made, since an editor belongs to the
        // processor that it was created for.
        makeProcessor (0, c.rate);
        auto& e = makeEditor();
        tick();

        EXPECT_EQ (Access::sampleRateLabel (e).isVisible(), c.text != nullptr) << c.rate;

        if (c.text != nullptr)
        {
            EXPECT_EQ (Access::sampleRateLabel (e).getText(), c.text);
        }
    }

    // In binaural rendering too the rate alone is named, in the editor and in the manager: W
    // reaches both ears there, and no filter set of any name can help.
    makeProcessor (3, 32000.0);
    auto& e = makeEditor();
    tick();
    EXPECT_TRUE (Access::sampleRateLabel (e).isVisible());
    EXPECT_FALSE (Access::hrtfMissingLabel (e).isVisible());
    EXPECT_TRUE (Access::statusLabel (manager()).isVisible());
    EXPECT_EQ (Access::statusLabel (manager()).getText(), "Sample rate 32000 Hz is not supported!");

    const auto image = saveSnapshot (e, "tarvelune_editor_unsupported_rate", 2.0f);
    // Visibility flags alone would not show that the text is really painted and not covered by a
    // sibling, so red pixels are counted inside the label's area.
    EXPECT_GT (countPixels (image, isStatusRed, Access::sampleRateLabel (e).getBounds() * 2), 100);

    // The manager's status label can be visible in itself while its parent is hidden; the manager
    // has to be open before its text appears in a snapshot.
    e.buttonClicked (&Access::hrtfButton (e));
    const auto managerImage = saveSnapshot (e, "tarvelune_hrtf_manager_unsupported_rate", 2.0f);
    EXPECT_GT (countPixels (managerImage, isStatusRed, Access::statusLabel (manager()).getBounds() * 2), 100);
}

// A host may open the editor before its audio engine has prepared the processor.
TEST_F (TarveluneEditorTest, BeforeTheFirstPrepareNothingIsReported)
{
    // Constructed directly and not prepared, so the processor has no sample rate yet. That must
    // not be taken for an unsupported rate.
    processor = std::make_unique<HalvenorAudioProcessor> (rulesFor (vqk::platform::HostKind::other));
    auto& e = makeEditor();

    // Ends on binaural, the method in which a missing filter set could be reported and in which
    // the caption has to be visible.
    for (const auto method : { 0, 3 })
        Access::methodBox (e).setSelectedItemIndex (method, juce::sendNotificationSync);

    tick();

    EXPECT_FALSE (Access::sampleRateLabel (e).isVisible());
    EXPECT_FALSE (Access::hrtfMissingLabel (e).isVisible());
    EXPECT_FALSE (Access::statusLabel (manager()).isVisible());
    EXPECT_TRUE (Access::currentHrtfLabel (e).isVisible());
    saveSnapshot (e, "tarvelune_editor_before_prepare", 2.0f);

    // Prepared at a rate without filter sets, the rate is named.
    processor->setRateAndBufferSizeDetails (32000.0, 256);
    // prepareToPlay() does not store the rate in the base class; the call before it does, as a
    // host's wrapper would. Both are needed for getSampleRate() to agree with the prepared rate.
    processor->prepareToPlay (32000.0, 256);
    tick();
    EXPECT_TRUE (Access::sampleRateLabel (e).isVisible());
    EXPECT_FALSE (Access::hrtfMissingLabel (e).isVisible());
}

// 44.1 kHz, binaural, a stored set in use that has no file for the detected order 5.
TEST_F (TarveluneEditorTest, AMissingFilterSetIsReported)
{
    // The set's only file is for order 1, with (1 + 1) * (1 + 1) = 4 channels of 16 samples at
    // 44.1 kHz.
    appData.writeSet ("MyHead", 1, 44100, 4, 16, [] (int c, int i) { return i == c ? 0.5f : 0.0f; });
    makeProcessor (3, 44100.0);
    auto& e = makeEditor();

    Access::hrtfList (manager()).selectRow (rowOf (manager(), "MyHead"));
    manager().buttonClicked (&Access::useButton (manager()));
    // Order 5 means a unit sample in 36 channels. Running until things settle gives both the order
    // detection and the search for a matching file time to finish.
    runUntilSettled (*processor, 256, impulsesUpToOrder (5));
    // Both conditions have to hold before the texts mean anything: the order is the number they
    // name, and no file may have been loaded for it.
    ASSERT_EQ (processor->currentOrder.load(), 5);
    ASSERT_FALSE (processor->hrtfLoadedFromFile());

    tick();
    EXPECT_TRUE (Access::hrtfMissingLabel (e).isVisible());
    EXPECT_EQ (Access::hrtfMissingLabel (e).getText(),
               "HRTF is not available for order 5. Output silenced. Please reload .sofa file to generate HRTF.");
    EXPECT_EQ (Access::currentHrtfLabel (e).getText(), "Current HRTF: \nMyHead");
    EXPECT_EQ (Access::orderDisplay (e).order, 5);

    // The manager says the same whatever the method.
    EXPECT_TRUE (Access::statusLabel (manager()).isVisible());
    EXPECT_EQ (Access::statusLabel (manager()).getText(),
               "MyHead not available for order 5. Output silenced. Reload .sofa file or load another HRTF.");

    const auto image = saveSnapshot (e, "tarvelune_editor_missing_set", 2.0f);
    EXPECT_GT (countPixels (image, isStatusRed, Access::hrtfMissingLabel (e).getBounds() * 2), 200);

    e.buttonClicked (&Access::hrtfButton (e));
    saveSnapshot (e, "tarvelune_hrtf_manager_missing_order", 2.0f);

    // Index 1 is a UHJ method, which uses no filter set: the editor's text goes, while the manager
    // goes on describing the chosen set.
    Access::methodBox (e).setSelectedItemIndex (1, juce::sendNotificationSync);
    tick();
    EXPECT_FALSE (Access::hrtfMissingLabel (e).isVisible());
    EXPECT_TRUE (Access::statusLabel (manager()).isVisible());
}

// A host with a 3rd-order track and its transport stopped: no block has run, and the set in
// use has its 7th-order file alone.
TEST_F (TarveluneEditorTest, BeforeTheFirstBlockTheOrderThatWasLookedUpIsNamed)
{
    appData.writeSet ("MyHead", 7, 48000, 64, 16, [] (int c, int i) { return i == 0 && c == 0 ? 0.5f : 0.0f; });
    processor = std::make_unique<HalvenorAudioProcessor> (rulesFor (vqk::platform::HostKind::steinberg, 12));
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (MonitorBusRules::ambisonicBus (3));
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    // The layout has to be accepted before the processor is prepared; a refusal would leave
    // another order in place and make the checks below pointless.
    ASSERT_TRUE (processor->setBusesLayout (layout));
    setParameter (*processor, "method", 3.0f);
    restoreStateNaming (*processor, "MyHead");
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    // Method, set name and bus layout are all in place by now, so this call alone has to look for
    // the set. No audio block follows that could do it later.
    processor->prepareToPlay (48000.0, 256);

    auto& e = makeEditor();
    tick();
    // With no signal to examine, the order comes from the 3rd-order input bus. A file for order 7
    // does not stand in for the missing one for order 3.
    EXPECT_EQ (processor->currentOrder.load(), 3);
    EXPECT_EQ (Access::orderDisplay (e).order, 3);
    EXPECT_TRUE (Access::hrtfMissingLabel (e).isVisible());
    EXPECT_EQ (Access::hrtfMissingLabel (e).getText(),
               "HRTF is not available for order 3. Output silenced. Please reload .sofa file to generate HRTF.");
    EXPECT_EQ (Access::statusLabel (manager()).getText(),
               "MyHead not available for order 3. Output silenced. Reload .sofa file or load another HRTF.");
}

TEST_F (TarveluneEditorTest, OrderBadgeFollowsTheDetectedOrder)
{
    makeProcessor (0);
    auto& e = makeEditor();

    // The order falls once and then rises, so the badge has to follow both ways. Each round runs
    // 40 * 256 = 10240 samples, about 213 ms at 48 kHz, which is enough for two looks of the
    // detector.
    for (const auto order : { 2, 1, 3 })
    {
        // The detector looks again about every 100 ms of audio.
        for (int block = 0; block < 40; ++block)
            runBlock (*processor, 256, impulsesUpToOrder (order));

        ASSERT_EQ (processor->currentOrder.load(), order);
        tick();
        EXPECT_EQ (Access::orderDisplay (e).order, order);
    }
}

TEST_F (TarveluneEditorTest, EachMethodsPicture)
{
    auto& e = makeEditor();
    const char* names[] = { "cardioid", "uhj_iir", "uhj_fir", "binaural" };
    const auto isBlue = [] (juce::Colour c) { return isNear (c, vqk::ui::accentBlue, 30); };

    for (int method = 0; method < 4; ++method)
    {
        setParameter (*processor, "method", (float) method);
        tick();

        const auto image = saveSnapshot (e, juce::String ("tarvelune_editor_") + names[method], 2.0f);
        // Each picture is expected to contain the accent colour; the tolerance of 30 in isBlue
        // lets slightly blended pixels count as well.
        EXPECT_GT (countPixels (image, isBlue, Access::methodImage (e).getBounds() * 2), 400) << names[method];
    }
}

TEST_F (TarveluneEditorTest, OnlyTheGainSliderMapsToAParameter)
{
    auto& e = makeEditor();

    // A host asks this to find the parameter under a control. The result is an index into
    // getParameters(), so changing the order of the parameters would break it.
    EXPECT_EQ (e.getControlParameterIndex (Access::gainSlider (e)), 1);
    EXPECT_EQ (processor->getParameters()[1]->getName (100), "Gain");

    // The answer is -1 for "no parameter", even for the method box, although that box does change
    // one.
    for (auto* other : { (juce::Component*) &Access::methodBox (e), (juce::Component*) &Access::gainLabel (e),
                         (juce::Component*) &Access::hrtfButton (e), (juce::Component*) &e })
        EXPECT_EQ (e.getControlParameterIndex (*other), -1);
}

TEST_F (TarveluneEditorTest, AltSWritesThreeScreenshots)
{
    ScratchDesktop desktop;
    CapturingLogger logger;

    auto& e = makeEditor();
    // A plain "s" is not consumed, so it stays available to the host.
    EXPECT_FALSE (e.keyPressed (juce::KeyPress ('s')));
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('s', juce::ModifierKeys::altModifier, 0)));

    // One message per picture. The count also shows that the plain "s" before it saved nothing.
    ASSERT_EQ (logger.messages.size(), 3) << logger.messages.joinIntoString ("\n");

    for (const auto scale : { 2, 4, 8 })
    {
        const auto file = desktop.screenshotFolder().getChildFile ("Tarvelune_" + juce::String (scale) + ".png");
        // A file that is missing or unreadable gives a null image of width 0, so the size checks
        // cover that case too. At scale 8 the picture is 3000 by 1600 pixels.
        const auto picture = juce::ImageFileFormat::loadFrom (file);
        EXPECT_EQ (picture.getWidth(), 375 * scale);
        EXPECT_EQ (picture.getHeight(), 200 * scale);
        EXPECT_TRUE (logger.messages.joinIntoString ("\n").contains (file.getFullPathName())) << scale;
    }
}
