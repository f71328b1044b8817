/*
 * Exercises the HRTF manager: listing the stored filter sets, choosing one for the processor, and
 * converting SOFA files into new sets. A chosen file becomes a request to the processor's loader,
 * which works in the background and keeps its result until an editor's tick() collects it; the
 * manager then updates its list or shows a failure notice. Because the loader belongs to the
 * processor, a conversion survives the closing of the editor. Tests therefore wait for the loader
 * first and tick second, and reach the manager through the current editor, since makeEditor()
 * replaces it.
 */
#include "EditorTestSupport.h"

#include "ComponentSnapshots.h"
#include "ConversionResult.h"
#include "FilterSetNaming.h"
#include "KitSheet.h"
#include "Palette.h"
#include "PixelProbes.h"

#include <set>

using namespace vqk::testing;

namespace
{
    const juce::File kemar ("/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa");

    juce::StringArray names (std::initializer_list<juce::String> list)
    {
        return juce::StringArray (list);
    }

    // A request passes through three stages: requested, busy, done. The loader is idle only when
    // none holds, which includes that a finished result has been collected.
    bool idle (const HalvenorAudioProcessor& p)
    {
        return ! p.loadRequested() && ! p.loaderBusy() && ! p.loaderDone();
    }

    void makeSetFolders (const TemporaryAppData& appData, std::initializer_list<const char*> names)
    {
        // An empty folder is enough for the list, which goes by folder names. ASSERT_TRUE needs a
        // function returning void and leaves only this helper on failure, not the calling test.
        for (const auto* name : names)
            ASSERT_TRUE (appData.hrtfs().getChildFile (name).createDirectory().wasOk()) << name;
    }

    /** Only the first-order channels carry a unit sample, each with its own weight. */
    float firstOrderImpulses (int ch, int i) { return i == 0 && ch < 4 ? (float) (ch + 1) : 0.0f; }
    // Each channel has a single tap with its own delay and height, so the channels stay apart in
    // the output: channel 2, for example, has 0.1 * 3 = 0.3 at sample 4.
    float filterTap (int c, int i) { return i == c + 2 ? 0.1f * (float) (c + 1) : 0.0f; }
}

TEST_F (TarveluneEditorTest, ManagerLayoutAndTexts)
{
    makeEditor();
    auto& m = manager();

    struct Case { juce::Component* component; juce::Rectangle<int> bounds; const char* name; };
    // The two buttons share the list's width without a gap: 30 + 157 = 187, where the second one
    // starts, and 187 + 158 = 345 = 30 + 315.
    const Case cases[] = {
        { &Access::closeButton (m), { 5, 5, 20, 20 },     "close button" },
        { &Access::hrtfList (m),    { 30, 30, 315, 100 }, "list" },
        { &Access::loadButton (m),  { 30, 135, 157, 25 }, "load button" },
        { &Access::useButton (m),   { 187, 135, 158, 25 }, "use button" },
        { &Access::statusLabel (m), { 30, 160, 315, 35 }, "status text" },
        { &Access::pleaseWait (m),  { 75, 60, 225, 80 },  "wait overlay" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.name;

    EXPECT_EQ (Access::closeButton (m).getButtonText(), "X");
    // Alpha 0 leaves the button's background transparent.
    EXPECT_EQ (Access::closeButton (m).findColour (juce::TextButton::buttonColourId).getARGB(), 0x00000000u);
    EXPECT_EQ (Access::loadButton (m).getButtonText(), "Load New .SOFA");
    EXPECT_EQ (Access::useButton (m).getButtonText(), "Use HRTF");
    EXPECT_EQ (Access::hrtfList (m).getRowHeight(), 20);
    EXPECT_EQ (Access::hrtfList (m).findColour (juce::ListBox::backgroundColourId), vqk::ui::panelGrey);
    EXPECT_EQ (Access::statusLabel (m).findColour (juce::Label::backgroundColourId).getARGB(), 0x99000000u);
    EXPECT_EQ (Access::statusLabel (m).findColour (juce::Label::textColourId).getARGB(), 0xffff0000u);
    EXPECT_FALSE (Access::pleaseWait (m).isVisible());
    EXPECT_TRUE (Access::pleaseWait (m).isAlwaysOnTop());
    EXPECT_FALSE (Access::failureNotice (m).isVisible());
    EXPECT_EQ (juce::String (PleaseWaitComponent::message), "Processing .SOFA file... \n");
}

TEST_F (TarveluneEditorTest, ListsTheStoredSetsSortedAndTheBuiltInSetLast)
{
    // No folder at all: the built-in set alone.
    makeEditor();
    EXPECT_EQ (Access::hrtfNames (manager()), juce::StringArray (builtInName));
    EXPECT_EQ (manager().getNumRows(), 1);

    // Folders the loader would refuse, or that the built-in set would shadow, are left out,
    // and so are plain files.
    makeSetFolders (appData, { "zeta", "Alpha", "mid 10", "mid 2", ".dot", "google resonance (youtube360)" });
    // The name contains the control character 1, one of the names that must not be listed.
    ASSERT_TRUE (appData.hrtfs().getChildFile ("bad" + juce::String::charToString (1) + "name").createDirectory().wasOk());
    ASSERT_TRUE (appData.hrtfs().getChildFile ("loose.wav").replaceWithText ("not a set"));

    makeEditor();
    // Letter case does not decide the order, and digits are compared as numbers, so "mid 2" comes
    // before "mid 10". The built-in set stays last whatever its name would sort to.
    EXPECT_EQ (Access::hrtfNames (manager()), names ({ ".dot", "Alpha", "mid 2", "mid 10", "zeta", builtInName }));

    // A long name is shortened in its row.
    makeSetFolders (appData, { "A rather long set name that cannot fit into one row of the list at all" });
    makeEditor();
    editor->buttonClicked (&Access::hrtfButton (*editor));
    Access::hrtfList (manager()).selectRow (rowOf (manager(), "mid 2"));
    tick();
    const auto image = saveSnapshot (*editor, "tarvelune_hrtf_manager_list", 2.0f);

    auto& list = Access::hrtfList (manager());
    // The row's position is relative to the list, so the list's own position is added. The manager
    // sits at the editor's origin and needs no further offset; the factor 2 is the snapshot's
    // scale.
    const auto selectedRow = (list.getRowPosition (rowOf (manager(), "mid 2"), false) + list.getPosition()) * 2;
    // A row is 20 high, 40 pixels in the picture, so the selection colour has to fill more than
    // half of it. The text and its edges account for the rest.
    EXPECT_GT (countPixels (image, near (vqk::ui::accentBlue, 2), selectedRow), selectedRow.getWidth() * 20);
}

TEST_F (TarveluneEditorTest, UseHrtfNeedsASelectedRow)
{
    makeSetFolders (appData, { "MyHead" });
    makeEditor();
    auto& m = manager();
    auto& list = Access::hrtfList (m);

    EXPECT_FALSE (Access::useButton (m).isEnabled());

    // The action itself does nothing without a row: an empty name would silence the output.
    m.buttonClicked (&Access::useButton (m));
    // Read from the saved state, which is what a project would keep.
    EXPECT_EQ (savedAttribute (*processor, "currentHRTF"), builtInName);

    list.selectRow (rowOf (m, "MyHead"));
    EXPECT_EQ (Access::selectedHrtf (m), "MyHead");
    EXPECT_TRUE (Access::useButton (m).isEnabled());

    // Losing the selection has to disable the button again, not just clear the name.
    list.deselectAllRows();
    EXPECT_EQ (Access::selectedHrtf (m), "");
    EXPECT_FALSE (Access::useButton (m).isEnabled());
}

TEST_F (TarveluneEditorTest, UseHrtfNamesTheSetAndTheProcessorRendersWithIt)
{
    // Written before the editor is made, so that the new manager finds it when it lists the
    // folders.
    appData.writeSet ("MyHead", 1, 48000, 4, 16, filterTap);
    makeEditor();
    auto& m = manager();

    runUntilSettled (*processor, 256, firstOrderImpulses);
    // The set holds a 1st-order file only. With any other detected order nothing could be loaded,
    // and the output below would be silent.
    ASSERT_EQ (processor->currentOrder.load(), 1);

    Access::hrtfList (m).selectRow (rowOf (m, "MyHead"));
    m.buttonClicked (&Access::useButton (m));
    EXPECT_EQ (savedAttribute (*processor, "currentHRTF"), "MyHead");

    // The click only names the set. The file is loaded while blocks are running, so the output is
    // taken once that has settled.
    const auto out = runUntilSettled (*processor, 256, firstOrderImpulses);
    EXPECT_TRUE (processor->hrtfLoadedFromFile());

    // Channel c, weighted c + 1, meets its filter's one tap 0.1 (c + 1) at sample c + 2; the
    // right ear takes Y (channel 1) with the opposite sign.
    const float left[] = { 0.0f, 0.0f, 0.1f, 0.4f, 0.9f, 1.6f, 0.0f, 0.0f };
    // Channel 1 has weight 2 and tap 0.2, which gives 0.4 at sample 3 on the left and -0.4 here.
    // The other three products, 0.1, 0.9 and 1.6, are the same in both ears.
    const float right[] = { 0.0f, 0.0f, 0.1f, -0.4f, 0.9f, 1.6f, 0.0f, 0.0f };

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_NEAR (out.getSample (0, i), left[i], 2e-5f) << i;
        EXPECT_NEAR (out.getSample (1, i), right[i], 2e-5f) << i;
    }

    tick();
    EXPECT_EQ (Access::currentHrtfLabel (*editor).getText(), "Current HRTF: \nMyHead");
    EXPECT_FALSE (Access::statusLabel (m).isVisible());
}

// The conversion outlives the editor that asked for it: the next editor shows the overlay
// and lists the set once it is done.
TEST_F (TarveluneEditorTest, ConvertsASofaFileThroughTheManager)
{
    if (! kemar.existsAsFile())
        GTEST_SKIP() << "Debian's libmysofa data are not installed";

    makeSetFolders (appData, { "Alpha", "Zeta" });
    makeEditor();
    editor->buttonClicked (&Access::hrtfButton (*editor));
    // "Zeta" is selected because the new set will sort in before it and move it down one row.
    Access::hrtfList (manager()).selectRow (rowOf (manager(), "Zeta"));

    manager().onHrtfFileChosen (kemar);
    // Both buttons are disabled by the request itself, before any tick, so no second request can
    // be made in between.
    EXPECT_FALSE (Access::loadButton (manager()).isEnabled());
    EXPECT_FALSE (Access::useButton (manager()).isEnabled());

    // The request may still be waiting for the loader to take it up. Testing for "done" as well
    // ends the loop if the conversion finishes between two looks.
    while (! processor->loaderBusy() && ! processor->loaderDone())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    ASSERT_TRUE (processor->loaderBusy()) << "the conversion takes seconds";
    tick();
    // The overlay follows the loader's state at a tick, unlike the buttons, which were already
    // disabled.
    EXPECT_TRUE (Access::pleaseWait (manager()).isVisible());
    EXPECT_FALSE (Access::loadButton (manager()).isEnabled());
    EXPECT_FALSE (Access::useButton (manager()).isEnabled());

    const auto image = saveSnapshot (*editor, "tarvelune_hrtf_manager_wait", 2.0f);
    EXPECT_GT (countPixels (image, near (vqk::ui::accentBlue, 2), Access::pleaseWait (manager()).getBounds() * 2), 1000);

    // The host closes the editor and opens a new one.
    makeEditor();
    EXPECT_EQ (rowOf (manager(), "MIT_KEMAR_normal_pinna"), -1) << "not listed before it is complete";
    // A new editor starts without the old one's selection, so the row is chosen again.
    Access::hrtfList (manager()).selectRow (rowOf (manager(), "Zeta"));
    tick();
    // Compared with the loader's present state instead of plain true, since the conversion may
    // have ended while the editor was being replaced.
    EXPECT_EQ (Access::pleaseWait (manager()).isVisible(), processor->loaderBusy());

    ASSERT_TRUE (waitForConversion (120));
    tick();

    // The tick has collected the result. Without that the loader would stay in its "done" stage.
    EXPECT_TRUE (idle (*processor));
    EXPECT_FALSE (Access::pleaseWait (manager()).isVisible());
    EXPECT_FALSE (Access::failureNotice (manager()).isVisible()) << Access::failureNotice (manager()).getText();
    EXPECT_EQ (Access::hrtfNames (manager()), names ({ "Alpha", "MIT_KEMAR_normal_pinna", "Zeta", builtInName }));
    EXPECT_EQ (appData.hrtfs().getChildFile ("MIT_KEMAR_normal_pinna").getNumberOfChildFiles (juce::File::findFiles, "*.wav"), 50);
    EXPECT_TRUE (Access::loadButton (manager()).isEnabled());
    EXPECT_TRUE (Access::useButton (manager()).isEnabled());

    // The new row went in before the selected one; the selection stays on its set.
    EXPECT_EQ (Access::selectedHrtf (manager()), "Zeta");
    // The row number has changed from 1 to 2, behind "Alpha" and the new set. Keeping the old
    // number would have selected the new set instead.
    EXPECT_EQ (Access::hrtfList (manager()).getSelectedRow(), rowOf (manager(), "Zeta"));

    Access::hrtfList (manager()).selectRow (rowOf (manager(), "MIT_KEMAR_normal_pinna"));
    manager().buttonClicked (&Access::useButton (manager()));
    EXPECT_EQ (savedAttribute (*processor, "currentHRTF"), "MIT_KEMAR_normal_pinna");
}

namespace
{
    /** Puts a conversion in place of the SOFA conversion that writes, for the file's set name,
        the 1st-order file at 48 kHz alone, at once, and succeeds. */
    void convertQuickly (HalvenorAudioProcessor& p, const TemporaryAppData& appData)
    {
        // Applies to this processor object only, so it has to be called again after the processor
        // is replaced. The folder is captured by reference and must outlive the conversions. The
        // interpolator, the target folder and the cancel callback are not used.
        HalvenorProcessorTestAccess::replaceConversion (p, [&appData] (SofaHrirInterpolator&, const juce::String& path,
                                                                       const juce::File&, const std::function<bool()>&)
        {
            // The set's name comes from the path alone, "MyHead.sofa" giving "MyHead", so the SOFA
            // file does not have to exist.
            appData.writeSet (vqk::hrtf::setNameFromPath (path), 1, 48000, 4, 16, filterTap);
            return 0;
        });
    }
}

// On Linux "MyHead" and "myhead" are two folders, so two sets.
TEST_F (TarveluneEditorTest, AConvertedSetIsListedAsANewEditorListsItBesideOneThatDiffersInLetterCase)
{
    makeSetFolders (appData, { "myhead" });
    makeEditor();
    convertQuickly (*processor, appData);

    manager().onHrtfFileChosen (appData.root.getChildFile ("MyHead.sofa"));
    ASSERT_TRUE (waitForConversion (10));
    tick();
    EXPECT_FALSE (Access::failureNotice (manager()).isVisible());
    const auto listed = Access::hrtfNames (manager());
    // A comparison that ignored case would take the two for one set and drop or replace a row.
    // With equal letters the capital one comes first.
    EXPECT_EQ (listed.joinIntoString (", "), names ({ "MyHead", "myhead", builtInName }).joinIntoString (", "));

    makeEditor();
    // Adding one set to an open list and reading all folders anew have to give the same order, or
    // rows would change places when the editor is reopened.
    EXPECT_EQ (Access::hrtfNames (manager()).joinIntoString (", "), listed.joinIntoString (", "));
}

// A project opened on a machine without its set: both texts ask for the SOFA file to be
// loaded again, and doing so makes the set play.
TEST_F (TarveluneEditorTest, ConvertingTheMissingSetInUseMakesItPlay)
{
    makeProcessor (3);
    // The state names a set that has no folder here. The name is kept, not replaced by the
    // built-in one, so the project still knows what it wants.
    restoreStateNaming (*processor, "MyHead");
    auto& e = makeEditor();
    convertQuickly (*processor, appData);

    auto out = runUntilSettled (*processor, 256, firstOrderImpulses);
    tick();
    ASSERT_TRUE (Access::hrtfMissingLabel (e).isVisible());
    ASSERT_TRUE (Access::statusLabel (manager()).isVisible());
    // Exact zero: a missing set gives silence, not the built-in set's sound.
    ASSERT_EQ (out.getMagnitude (0, 256), 0.0f);

    // Another set's conversion changes nothing in what plays: choosing it is "Use HRTF"'s job.
    // The set in use is then read again, as "Use HRTF" would.
    for (const auto* name : { "Other", "MyHead" })
    {
        manager().onHrtfFileChosen (appData.root.getChildFile (juce::String (name) + ".sofa"));
        ASSERT_TRUE (waitForConversion (10)) << name;
        // This tick lets the manager collect the finished conversion, which has to happen before
        // the blocks below can play the set. The second tick, after them, refreshes the two texts.
        tick();
        out = runUntilSettled (*processor, 256, firstOrderImpulses);
        tick();

        // Only the round that converts the set in use may end the silence. "Other" comes first, so
        // its round still has something to prove.
        const auto plays = juce::String (name) == "MyHead";
        EXPECT_EQ (processor->getCurrentHrtfName(), "MyHead") << name;
        EXPECT_EQ (out.getMagnitude (0, 256) > 0.0f, plays) << name;
        EXPECT_EQ (processor->hrtfLoadedFromFile(), plays) << name;
        EXPECT_EQ (Access::hrtfMissingLabel (e).isVisible(), ! plays) << name;
        EXPECT_EQ (Access::statusLabel (manager()).isVisible(), ! plays) << name;
    }
}

namespace
{
    juce::File brokenSofaFile (const TemporaryAppData& appData)
    {
        // The name has two dots. Only the last extension is taken off for the set's name, which
        // leaves "Listener Head.near".
        const auto file = appData.root.getChildFile ("Listener Head.near.sofa");
        file.replaceWithText ("This is no SOFA file.");
        return file;
    }
}

TEST_F (TarveluneEditorTest, ABrokenSofaFileIsReportedAndNotListed)
{
    makeEditor();
    editor->buttonClicked (&Access::hrtfButton (*editor));
    auto& m = manager();
    auto& notice = Access::failureNotice (m);

    m.onHrtfFileChosen (brokenSofaFile (appData));
    ASSERT_TRUE (waitForConversion (10));
    tick();

    EXPECT_TRUE (idle (*processor));
    EXPECT_EQ (Access::hrtfNames (m), juce::StringArray (builtInName));
    // A failed conversion leaves no folder behind, which a later editor would otherwise list as a
    // set.
    EXPECT_FALSE (appData.hrtfs().getChildFile ("Listener Head.near").exists());
    ASSERT_TRUE (notice.isVisible());
    // The notice gives the file's full name with its extension, then the reason for code -1 on a
    // new line.
    EXPECT_EQ (notice.getText(), "Could not convert Listener Head.near.sofa.\n" + HrtfManager::conversionFailureReason (-1));
    EXPECT_TRUE (notice.isAlwaysOnTop());
    EXPECT_TRUE (Access::loadButton (m).isEnabled());

    const auto image = saveSnapshot (*editor, "tarvelune_hrtf_manager_failed", 2.0f);
    const auto red = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60; };
    EXPECT_GT (countPixels (image, red, notice.getBounds() * 2), 500) << "the notice's frame";

    // The notice stays until the user dismisses it, and goes with a new request.
    tick();
    EXPECT_TRUE (notice.isVisible());
    // Runs the button's handler directly, so the notice is hidden by the next line without any
    // mouse event being sent.
    notice.okButton.onClick();
    EXPECT_FALSE (notice.isVisible());

    m.onHrtfFileChosen (brokenSofaFile (appData));
    ASSERT_TRUE (waitForConversion (10));
    tick();
    EXPECT_TRUE (notice.isVisible());
    m.onHrtfFileChosen (appData.root.getChildFile ("Other.sofa"));
    // Hidden by the new request itself, before its conversion has ended, so that an old failure is
    // not taken for the new file's.
    EXPECT_FALSE (notice.isVisible());
    // The last conversion is allowed to end and is collected before the test's objects go away.
    ASSERT_TRUE (waitForConversion (10));
    tick();
}

TEST_F (TarveluneEditorTest, ANewEditorReportsAConversionThatFinishedWithoutOne)
{
    makeEditor();
    manager().onHrtfFileChosen (brokenSofaFile (appData));

    editor = nullptr;
    ASSERT_TRUE (waitForConversion (10));
    // With no editor there is nothing to collect the result, so the loader stays in the "done"
    // stage.
    EXPECT_TRUE (processor->loaderDone()) << "kept for the next editor";

    makeEditor();
    tick();
    EXPECT_TRUE (idle (*processor));
    ASSERT_TRUE (Access::failureNotice (manager()).isVisible());
    // The file's name has to come from the processor's side, because the manager that was given
    // the file no longer exists.
    EXPECT_TRUE (Access::failureNotice (manager()).getText().startsWith ("Could not convert Listener Head.near.sofa."));
}

TEST_F (TarveluneEditorTest, ACancelledDialogOrTheBuiltInNameStartsNothing)
{
    makeEditor();
    auto& m = manager();

    // An empty File is what a file chooser returns when it is cancelled. It is no error, so no
    // notice appears either.
    m.onHrtfFileChosen (juce::File());
    EXPECT_TRUE (idle (*processor));
    EXPECT_FALSE (Access::failureNotice (m).isVisible());

    // Its set would be shadowed by the built-in set, in any letter case.
    for (const auto* name : { "Google Resonance (YouTube360).sofa", "GOOGLE RESONANCE (youtube360).SOFA" })
    {
        // Hidden by hand, so that a notice seen in the second round cannot be left over from the
        // first.
        Access::failureNotice (m).setVisible (false);
        m.onHrtfFileChosen (appData.root.getChildFile (name));
        // The name is refused before anything reaches the loader. That is why the notice can be
        // checked without waiting or ticking.
        EXPECT_TRUE (idle (*processor)) << name;
        ASSERT_TRUE (Access::failureNotice (m).isVisible()) << name;
        EXPECT_TRUE (Access::failureNotice (m).getText().startsWith ("Could not convert " + juce::String (name) + ".")) << name;
    }
}

TEST_F (TarveluneEditorTest, EveryFailureHasItsOwnSentence)
{
    using namespace vqk::hrtf;

    EXPECT_EQ (HrtfManager::conversionFailureReason (conversionSucceeded), "");

    std::set<juce::String> sentences;

    for (const auto code : { sofaLoadFailed, invalidSetName, fileWriteFailed, conversionCancelled, setNotConvertible, setTooLarge })
    {
        const auto sentence = HrtfManager::conversionFailureReason (code);
        EXPECT_TRUE (sentence.endsWith (".")) << code;
        // insert() reports false in its second member when the sentence is already in the set,
        // which catches two codes sharing one text.
        EXPECT_TRUE (sentences.insert (sentence).second) << "the same sentence twice: " << sentence;
    }

    // A code that this manager does not know yet is still a failure.
    for (const auto code : { 1, 7, 99, -2 })
    {
        const auto sentence = HrtfManager::conversionFailureReason (code);
        // The number itself goes into the sentence, so that a report from a user still identifies
        // the failure.
        EXPECT_TRUE (sentence.contains (juce::String (code))) << sentence;
        EXPECT_EQ (sentences.count (sentence), 0u) << code;
    }
}

TEST (ConversionFailureNotice, LongNamesAndReasonsStayInsideTheFrame)
{
    KitSheet sheet (300, 140);
    const juce::String longName ("A file with a name so long that it cannot be shown on one line, nor on two lines of the notice.sofa");

    struct Case { juce::String fileName; int code; };
    const Case cases[] = { { "Listener Head.near.sofa", vqk::hrtf::setNotConvertible }, { longName, 99 },
                           { "Dense Head.sofa", vqk::hrtf::setTooLarge } };

    // The sheet owns the notices; these pointers are valid only as long as it exists.
    std::vector<ConversionFailureNotice*> notices;

    for (const auto& c : cases)
    {
        auto& notice = sheet.add (std::make_unique<ConversionFailureNotice>());
        notice.show (c.fileName, HrtfManager::conversionFailureReason (c.code));
        notices.push_back (&notice);
    }

    const auto image = saveSnapshot (sheet, "tarvelune_conversion_notices", 2.0f);
    const auto text = [] (juce::Colour c) { return isNear (c, vqk::ui::textGrey, 40); };

    for (auto* notice : notices)
    {
        // The reason's lines lie between the frame and the button, clear of both.
        const auto inner = notice->getBounds().reduced (4) * 2;
        // The button's position is relative to the notice, so the notice's own is added before
        // doubling. The search area ends 2 above the button and starts 4 inside the frame, so
        // neither can be mistaken for text.
        const auto reasonInk = boundsOfPixels (image, text, inner.withBottom ((notice->getY() + notice->okButton.getY() - 2) * 2));
        ASSERT_FALSE (reasonInk.isEmpty());
        EXPECT_GT (reasonInk.getWidth(), 200) << "the reason is shown in full, not shortened to a few letters";
        // The search area begins near the notice's top, so this also shows that nothing in the
        // reason's colour lies in the first 20 units, where the headline is.
        EXPECT_GT (reasonInk.getY(), notice->getY() * 2 + 40) << "the headline comes first";
    }
}
