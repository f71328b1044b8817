/*
 * Runs whole SOFA conversions on small generated sets and checks both the result code and what is
 * left on disk: after success, failure, cancelling, overlapping runs and runs that ended early.
 * The callback that asks a conversion whether to stop is also the tests' clock. A first run counts
 * its questions, the last 50 of which precede the 50 files, and later runs use that count to stop
 * or pause at a chosen file. Snapshots of the folder before and after then show whether the stored
 * sets were left whole.
 */
#include "ConversionFixture.h"

#include <FilterSetFolders.h>
#include <FilterSetNaming.h>
#include <Platform.h>
#include <SofaFilterSetConversion.h>
#include <WaitUntil.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <limits>
#include <map>
#include <string_view>
#include <thread>

using namespace vqk::hrtf;

namespace
{
    class ConversionOutcome : public ConversionFixture
    {
    protected:
        // Writes a SOFA file and returns its path. Every measurement is a single impulse at sample
        // 2 for both ears, and the default grid covers all elevations from -90 to 90 degrees. The
        // conversion names the set after the file, so "ear" ends up in the folder "ear".
        juce::String fixture (const juce::String& name, double amplitude = 0.5,
                              std::vector<sofaFixtures::Measurement> measurements = sofaFixtures::grid (30.0, -90.0, 90.0, 30.0))
        {
            sofaFixtures::SetDescription description;
            description.measurements = std::move (measurements);
            description.sample = [amplitude] (int, int, int j) { return j == 2 ? amplitude : 0.0; };
            const auto file = sofaFixtures::write (scratch.get(), name, description);
            EXPECT_TRUE (file.existsAsFile());
            return file.getFullPathName();
        }

        int storedFiles (const juce::String& set) const
        {
            // Counts subfolders as well as files, so a stray folder inside the set also breaks an
            // expected count of 50.
            return hrtfs.getChildFile (set).getNumberOfChildFiles (juce::File::findFilesAndDirectories);
        }

        /** Everything under the HRTFs folder (or another): relative path to size and hash of
            the contents, folders with a trailing '/'. */
        std::map<juce::String, juce::String> storedContents() const { return storedContents (hrtfs); }

        static std::map<juce::String, juce::String> storedContents (const juce::File& hrtfs)
        {
            std::map<juce::String, juce::String> contents;

            for (const auto& entry : juce::RangedDirectoryIterator (hrtfs, true, "*", juce::File::findFilesAndDirectories))
            {
                const auto& file = entry.getFile();
                juce::MemoryBlock data;

                // Folders get entries of their own, so that an empty one left behind still makes
                // two snapshots differ. The top folder has none: a missing HRTFs folder and an
                // empty one give the same empty map.
                if (entry.isDirectory())
                    contents[file.getRelativePathFrom (hrtfs) + "/"] = {};
                else if (file.loadFileAsData (data))
                    contents[file.getRelativePathFrom (hrtfs)]
                        = juce::String (data.getSize()) + " bytes, hash "
                        + juce::String::toHexString ((juce::int64) std::hash<std::string_view>{} (
                              { static_cast<const char*> (data.getData()), data.getSize() }));
                else
                    contents[file.getRelativePathFrom (hrtfs)] = "unreadable";
            }

            return contents;
        }
    };
}

TEST_F (ConversionOutcome, EachFailureHasItsOwnResult)
{
    // The grid stops at elevation 0, so the lower half of the sphere has no measurements. The set
    // loads but cannot be converted.
    const auto hemisphere = fixture ("half", 0.5, sofaFixtures::grid (30.0, 0.0, 90.0, 30.0));

    EXPECT_EQ (convertSofaToFilterSets (interpolator, scratch.get().getChildFile ("missing.sofa").getFullPathName(), hrtfs),
               sofaLoadFailed);
    // Without the extension these three names are a lone dot, nothing at all, and one that starts
    // with a tilde. No such SOFA files exist, yet the result is invalidSetName and not
    // sofaLoadFailed: the name is judged before the file is loaded.
    EXPECT_EQ (convertSofaToFilterSets (interpolator, scratch.get().getFullPathName() + "/..sofa", hrtfs), invalidSetName);
    EXPECT_EQ (convertSofaToFilterSets (interpolator, scratch.get().getFullPathName() + "/", hrtfs), invalidSetName);
    EXPECT_EQ (convertSofaToFilterSets (interpolator, scratch.get().getFullPathName() + "/~me.sofa", hrtfs), invalidSetName);
    EXPECT_EQ (convertSofaToFilterSets (interpolator, hemisphere, hrtfs), setNotConvertible);

    const auto huge = scratch.get().getChildFile ("huge.sofa");
    huge.create();
    // Extends the empty file to one byte past the limit, the smallest size that must be refused.
    std::filesystem::resize_file (huge.getFullPathName().toStdString(), (std::uintmax_t) SofaHrirInterpolator::maxFileBytes + 1);
    EXPECT_EQ (convertSofaToFilterSets (interpolator, huge.getFullPathName(), hrtfs), setTooLarge);

    EXPECT_EQ (convertSofaToFilterSets (interpolator, fixture ("ear"), juce::File()), fileWriteFailed);
    // Holds for all the failures above: a conversion that fails before it stores anything does not
    // even create the destination folder.
    EXPECT_FALSE (hrtfs.exists());
}

TEST_F (ConversionOutcome, NamesTooLongForTheFileSystemAreRefusedBeforeAnythingIsRead)
{
    // The longest file, "<set>_10_192000.wav", is written through the temporary file
    // ".<set>_10_192000_temp<up to 8 hex digits>.wav": 28 bytes beside the set name, so the
    // longest set name whose names all fit 255 bytes has 227.
    const juce::File source (fixture ("ear"));
    // An e with an acute accent, two bytes in UTF-8. 113 of them and one "a" make 227 bytes and
    // fit; 114 make 228 and do not, although both names have 114 characters.
    const auto e = juce::String::fromUTF8 ("\xc3\xa9");

    const struct { juce::String name; bool fits; } cases[] {
        { juce::String::repeatedString ("a", 227), true },
        { juce::String::repeatedString ("a", 228), false },
       #if ! JUCE_WINDOWS
        // Linux counts bytes of UTF-8: 114 characters fit or not by their bytes.
        { juce::String::repeatedString (e, 113) + "a", true },
        { juce::String::repeatedString (e, 114), false },
       #endif
    };

    for (const auto& c : cases)
    {
        // Characters and bytes are both needed in the label: it also names the destination folder,
        // and two of the cases have the same number of characters.
        const auto label = juce::String (c.name.length()) + " characters, " + juce::String (c.name.getNumBytesAsUTF8()) + " bytes";
        const auto path = scratch.get().getChildFile (c.name + ".sofa");
        // The source can exist even where the set name is refused: 228 bytes and ".sofa" make 233,
        // still within 255.
        ASSERT_TRUE (source.copyFileTo (path));
        const auto folder = scratch.get().getChildFile ("HRTFs of " + label);
        int asked = 0;
        const auto result = convertSofaToFilterSets (interpolator, path.getFullPathName(), folder,
                                                     [&asked] { ++asked; return false; });

        if (c.fits)
        {
            EXPECT_EQ (result, conversionSucceeded) << label;
            EXPECT_EQ (folder.getChildFile (c.name).getNumberOfChildFiles (juce::File::findFiles), 50) << label;
        }
        else
        {
            EXPECT_EQ (result, invalidSetName) << label;
            // No question was asked, so the refusal came before any of the work that can be
            // cancelled.
            EXPECT_EQ (asked, 0) << label;
            EXPECT_FALSE (folder.exists()) << label;
        }
    }
}

TEST_F (ConversionOutcome, FailureAfterWritingBeganLeavesTheStoredSetsAsTheyWere)
{
    const auto path = fixture ("ear");

    // The last 50 questions come one before each file is written.
    int calls = 0;
    ASSERT_EQ (convertSofaToFilterSets (interpolator, path, scratch.get().getChildFile ("counted"),
                                        [&calls] { ++calls; return false; }),
               conversionSucceeded);
    // The callback answers true once asked exceeds this. If a run asks 110 questions, 60 belong to
    // the design and this is 69: question 70, the one before the tenth file, stops the run with
    // nine files written.
    const auto afterNineFiles = calls - 50 + 9;
    const auto never = std::numeric_limits<int>::max();

    enum class Stored { nothing, oldSet, fileInPlaceOfTheSetFolder };
    const struct { const char* label; Stored stored; int stopAfter; int expected; } cases[] {
        { "no set, cancelled", Stored::nothing, afterNineFiles, conversionCancelled },
        { "old set, cancelled", Stored::oldSet, afterNineFiles, conversionCancelled },
        // Every file is written, but the set's folder cannot be put in place.
        { "file for a folder", Stored::fileInPlaceOfTheSetFolder, never, fileWriteFailed },
    };

    for (const auto& c : cases)
    {
        // Each case starts from nothing, since the one before may have left a set or a file in
        // place.
        hrtfs.deleteRecursively();
        const auto setFolder = hrtfs.getChildFile ("ear");

        if (c.stored == Stored::oldSet)
        {
            ASSERT_TRUE (setFolder.createDirectory());
            juce::MemoryBlock junk (1000);
            junk.fillWith (0x55);
            // The old set is incomplete and its files are not WAV data. Only their bytes matter,
            // because the check is that they come through unchanged.
            ASSERT_TRUE (filterSetFile (hrtfs, "ear", 1, 44100).replaceWithData (junk.getData(), junk.getSize()));
            ASSERT_TRUE (filterSetFile (hrtfs, "ear", 3, 48000).replaceWithText ("old"));
        }
        else if (c.stored == Stored::fileInPlaceOfTheSetFolder)
        {
            ASSERT_TRUE (hrtfs.createDirectory());
            ASSERT_TRUE (setFolder.replaceWithText ("not a set"));
        }

        const auto before = storedContents();
        int asked = 0;
        EXPECT_EQ (convertSofaToFilterSets (interpolator, path, hrtfs, [&asked, &c] { return ++asked > c.stopAfter; }),
                   c.expected) << c.label;
        // Compares everything under the HRTFs folder, so a temporary folder left beside the set
        // fails as surely as a changed file.
        EXPECT_EQ (storedContents(), before) << c.label;
    }
}

TEST_F (ConversionOutcome, ConvertingAgainReplacesEveryFileWhole)
{
    const auto path = fixture ("ear");
    const auto oldFile = filterSetFile (hrtfs, "ear", 1, 44100);
    oldFile.getParentDirectory().createDirectory();
    // 1 MiB is far more than the new file needs, so a file overwritten from its start without
    // being cut would keep a size that shows it.
    juce::MemoryBlock junk (1 << 20, true);
    oldFile.replaceWithData (junk.getData(), junk.getSize());
    // Order 11 is not among the files a conversion writes. Replacing the files one by one would
    // leave this one and give 51; a count of 50 shows that the folder was replaced as a whole.
    oldFile.getSiblingFile ("ear_11_44100.wav").replaceWithText ("left by someone");

    ASSERT_EQ (convertSofaToFilterSets (interpolator, path, hrtfs), conversionSucceeded);
    EXPECT_EQ (storedFiles ("ear"), 50);
    // The set's folder is the only entry: the folders used while storing are gone again.
    EXPECT_EQ (hrtfs.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_LT (oldFile.getSize(), 4096);

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (oldFile.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 4u);
    // 16 * 44100 / 48000 is 14.7, which becomes 15 frames.
    EXPECT_EQ (reader->lengthInSamples, 15);   // 16 samples at 48 kHz
}

TEST_F (ConversionOutcome, CancellingStopsSoonAndIsReported)
{
    const auto path = fixture ("ear");
    int calls = 0;
    auto countOnly = [&calls] { ++calls; return false; };
    ASSERT_EQ (convertSofaToFilterSets (interpolator, path, hrtfs, countOnly), conversionSucceeded);
    EXPECT_GE (calls, 5 * 10 + 50);   // every rate, every order and every file

    // All four lie below the 100 questions that a full run asks at least, so each of them stops a
    // run before its end.
    for (const int stopAfter : { 1, 20, 60, 90 })
    {
        int asked = 0;
        auto stop = [&asked, stopAfter] { return ++asked > stopAfter; };
        EXPECT_EQ (convertSofaToFilterSets (interpolator, path, hrtfs, stop), conversionCancelled) << stopAfter;
        // The question answered with true is the last one: the run does not ask again while it
        // winds up.
        EXPECT_EQ (asked, stopAfter + 1) << stopAfter;
    }
}

TEST_F (ConversionOutcome, LoudSetIsScaledAsAWholeNotClipped)
{
    float gain = 0.0f;
    // The empty callback means that nobody can cancel. gain receives the one factor applied to the
    // whole set, which an impulse of 40 must push below 1.
    ASSERT_EQ (convertSofaToFilterSets (interpolator, fixture ("loud", 40.0), hrtfs, {}, &gain), conversionSucceeded);
    EXPECT_LT (gain, 1.0f);
    EXPECT_GT (gain, 0.0f);

    float peak = 0.0f;

    for (const auto rate : supportedSampleRates)
    {
        for (int order = 1; order <= 10; ++order)
        {
            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatReader> reader (
                format.createReaderFor (filterSetFile (hrtfs, "loud", order, rate).createInputStream().release(), true));
            ASSERT_NE (reader, nullptr);
            // Room for the channels of the highest order: (10 + 1)^2 = 121.
            juce::Range<float> range[121];
            reader->readMaxLevels (0, reader->lengthInSamples, range, (int) reader->numChannels);

            // The largest magnitude may be a negative sample, so the lower end of the range counts
            // with its sign turned. The peak runs over all 50 files because they share one gain: a
            // single file may stay well below full scale.
            for (unsigned c = 0; c < reader->numChannels; ++c)
                peak = std::max ({ peak, range[c].getEnd(), -range[c].getStart() });
        }
    }

    // The largest value of the set reaches full scale and nothing lies beyond it.
    EXPECT_GT (peak, 0.999f);
    EXPECT_LE (peak, 1.0f);
}

TEST_F (ConversionOutcome, OverlappingConversionsOfOneNameLeaveTheWholeSetOfARunThatSucceeded)
{
    // Two instances load SOFA files of the same name, which give different sets.
    const auto folderA = scratch.get().getChildFile ("a"), folderB = scratch.get().getChildFile ("b");
    ASSERT_TRUE (folderA.createDirectory().wasOk() && folderB.createDirectory().wasOk());
    // Both sources are called "ear" and differ only in where the impulse lies, so they compete for
    // the same set folder with different contents.
    const auto write = [] (const juce::File& folder, int impulseAt)
    {
        sofaFixtures::SetDescription description;
        description.measurements = sofaFixtures::grid (30.0, -90.0, 90.0, 30.0);
        description.sample = [impulseAt] (int, int, int j) { return j == impulseAt ? 0.5 : 0.0; };
        return sofaFixtures::write (folder, "ear", description).getFullPathName();
    };

    const auto pathA = write (folderA, 2), pathB = write (folderB, 3);

    // What each run stores when it runs alone; the last 50 of its questions come before its
    // 50 files.
    std::map<juce::String, juce::String> alone[2];
    int designQuestions = 0;

    for (int run = 0; run < 2; ++run)
    {
        const auto folder = scratch.get().getChildFile ("alone " + juce::String (run)).getChildFile ("HRTFs");
        int asked = 0;
        ASSERT_EQ (convertSofaToFilterSets (interpolator, run == 0 ? pathA : pathB, folder, [&asked] { ++asked; return false; }),
                   conversionSucceeded);
        // The paths in the map are relative to the folder given, so a set stored here can be
        // compared directly with the one under hrtfs.
        alone[run] = storedContents (folder);
        // The count of the second run remains and is used for both threads below, which relies on
        // the two sources leading to equally many design questions.
        designQuestions = asked - 50;
    }

    // With equal sets the final check could not tell whose files were stored.
    ASSERT_NE (alone[0], alone[1]);

    // A stops after nine of its files until B has designed its set and begun to store it.
    std::atomic<bool> aWrites { false }, bStores { false };
    std::atomic<int> resultA { -99 }, resultB { -99 };
    // Each thread converts with an interpolator of its own, so the two runs meet only in the
    // stored files.
    SofaHrirInterpolator interpolatorB { 44100.0 };

    std::thread a ([&]
    {
        int asked = 0;
        resultA = convertSofaToFilterSets (interpolator, pathA, hrtfs, [&]
        {
            ++asked;
            aWrites = aWrites || asked > designQuestions;

            // Question designQuestions + 10 comes before the tenth file, so A pauses here with
            // nine written. The wait ends after 10 seconds at the latest, so a B that never gets
            // that far makes the test fail instead of hang.
            if (asked == designQuestions + 10)
                waitUntil ([&] { return bStores.load(); }, std::chrono::seconds (10));

            return false;
        });
    });

    std::thread b ([&]
    {
        waitUntil ([&] { return aWrites.load(); }, std::chrono::seconds (10));
        int asked = 0;
        resultB = convertSofaToFilterSets (interpolatorB, pathB, hrtfs, [&]
        {
            // B's first question after its design sets the flag, even if B is only waiting for the
            // lock that A holds; otherwise A and B would wait for each other. Once the flag is
            // set, asked is no longer counted, and nothing else needs it.
            bStores = bStores || ++asked > designQuestions;
            return false;
        });
    });

    a.join();
    b.join();
    ASSERT_TRUE (bStores.load());

    // Every run that reports success put a whole set in place, and what is stored is the set
    // of one of them: nothing of the other and nothing else.
    const auto stored = storedContents();
    // The whole map must match, so one file from the other run or one leftover folder is enough to
    // fail.
    const auto isSetOf = [&] (int run, int result) { return result == conversionSucceeded && stored == alone[run]; };
    EXPECT_TRUE (isSetOf (0, resultA) || isSetOf (1, resultB)) << resultA.load() << ", " << resultB.load() << ": "
                                                               << stored.size() << " entries stored";
    EXPECT_EQ (resultA.load(), conversionSucceeded);
    EXPECT_EQ (resultB.load(), conversionSucceeded);
}

TEST_F (ConversionOutcome, WhatARunThatEndedEarlyLeftIsClearedAndASetItHadMovedAsideIsKept)
{
    const auto path = fixture ("ear");
    const auto setFolder = hrtfs.getChildFile ("ear");
    const auto staging = stagingFolder (hrtfs, "ear"), replaced = replacedFolder (hrtfs, "ear");
    const auto oldFile = filterSetFile (hrtfs, "ear", 1, 44100);

    // A run that ended while it wrote its files, with an earlier set in place.
    ASSERT_TRUE (oldFile.create().wasOk() && oldFile.replaceWithText ("old"));
    // A staging folder with a single empty file stands for the run that ended while writing. The
    // next conversion must clear it and not take the file into its own set.
    ASSERT_TRUE (staging.getChildFile ("ear_1_44100.wav").create().wasOk());
    int questions = 0;
    ASSERT_EQ (convertSofaToFilterSets (interpolator, path, hrtfs, [&questions] { ++questions; return false; }), conversionSucceeded);
    EXPECT_EQ (storedFiles ("ear"), 50);
    EXPECT_EQ (hrtfs.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A run that ended between moving the set's folder aside and moving the new one in: the
    // set goes back to its place, where a run cancelled after five of its files leaves it.
    ASSERT_TRUE (setFolder.moveFileTo (replaced));
    ASSERT_TRUE (staging.getChildFile ("ear_1_44100.wav").create().wasOk());
    const auto before = storedContents();
    // Stops at the question before the sixth file. By then the earlier set must be back in place,
    // because this run never moves a new one in.
    const auto afterFiveFiles = questions - 50 + 5;
    int asked = 0;
    EXPECT_EQ (convertSofaToFilterSets (interpolator, path, hrtfs, [&] { return ++asked > afterFiveFiles; }), conversionCancelled);
    EXPECT_EQ (storedFiles ("ear"), 50);
    EXPECT_FALSE (staging.exists());
    EXPECT_FALSE (replaced.exists());

    // The expected state: the entries of the set that was moved aside, under its proper name
    // again. The staging entries in before are left out on purpose, as they must be gone.
    std::map<juce::String, juce::String> putBack;

    for (const auto& [name, contents] : before)
        if (name.startsWith (replacedFolderName ("ear") + "/"))
            putBack[name.replace (replacedFolderName ("ear"), "ear")] = contents;

    EXPECT_EQ (storedContents(), putBack);

    // What ended runs of other sets left goes with any conversion: it holds the same lock.
    ASSERT_TRUE (setFolder.copyDirectoryTo (replacedFolder (hrtfs, "other")));
    ASSERT_TRUE (setFolder.copyDirectoryTo (stagingFolder (hrtfs, "third")));
    ASSERT_TRUE (setFolder.copyDirectoryTo (hrtfs.getChildFile ("fourth")));
    ASSERT_TRUE (setFolder.copyDirectoryTo (replacedFolder (hrtfs, "fourth")));
    ASSERT_EQ (convertSofaToFilterSets (interpolator, path, hrtfs), conversionSucceeded);

    juce::StringArray folders;

    for (const auto& folder : hrtfs.findChildFiles (juce::File::findFilesAndDirectories, false))
        folders.add (folder.getFileName());

    folders.sort (false);
    // "other" went back to its place, being the only copy. "third" was dropped because a staging
    // folder may be incomplete, and the copy of "fourth" because that set was in place.
    EXPECT_EQ (folders.joinIntoString (", "), "ear, fourth, other");
    EXPECT_EQ (storedFiles ("other"), 50);
}

TEST_F (ConversionOutcome, AConversionWaitsForTheStoredSetsLockAndCanBeCancelledMeanwhile)
{
    // Another process writes into the stored sets: this run waits, asking whether to go on.
    const auto path = fixture ("ear");
    ASSERT_TRUE (hrtfs.createDirectory().wasOk());
    vqk::platform::FileLock other (storedSetsLockFile (hrtfs));
    ASSERT_EQ (other.tryLock(), vqk::platform::FileLock::Attempt::taken);

    // The questions of the design come first; the lock is waited for after them.
    int designQuestions = 0;
    // Counts in another folder, where the lock taken above does not hold the run up.
    ASSERT_EQ (convertSofaToFilterSets (interpolator, path, scratch.get().getChildFile ("counted"),
                                        [&designQuestions] { ++designQuestions; return false; }),
               conversionSucceeded);
    designQuestions -= 50;

    int asked = 0;
    const auto start = std::chrono::steady_clock::now();
    // Stops at the 41st question after the design. The lock stays taken all the while, so these
    // questions are asked by a run that waits and has written nothing.
    EXPECT_EQ (convertSofaToFilterSets (interpolator, path, hrtfs, [&] { return ++asked > designQuestions + 40; }),
               conversionCancelled);
    EXPECT_GT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (100)) << "it waited";
    // Also shows that the lock file itself lies outside the HRTFs folder, where it would be
    // counted as an entry.
    EXPECT_EQ (hrtfs.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    other.unlock();
    EXPECT_EQ (convertSofaToFilterSets (interpolator, path, hrtfs), conversionSucceeded);
    EXPECT_EQ (storedFiles ("ear"), 50);
}

TEST_F (ConversionOutcome, ASetConvertedAgainIsNeverMissing)
{
    const auto path = fixture ("ear");
    ASSERT_EQ (convertSofaToFilterSets (interpolator, path, hrtfs), conversionSucceeded);

    // Where this file system cannot exchange two folders in one step, readers of stored sets
    // wait while the new folder is moved in; everyone else sees the file at every moment.
    const auto probeA = scratch.get().getChildFile ("probe a"), probeB = scratch.get().getChildFile ("probe b");
    ASSERT_TRUE (probeA.createDirectory().wasOk() && probeB.createDirectory().wasOk());
    // Tries the exchange on two empty folders in the same scratch folder as the sets, so the
    // answer holds for the file system that the test uses.
    const auto inOneStep = vqk::platform::exchangePaths (probeA, probeB);

    const auto watched = filterSetFile (hrtfs, "ear", 1, 48000);
    std::atomic<bool> done { false };
    std::atomic<int> looks { 0 }, misses { 0 };

    std::thread looker ([&]
    {
        while (! done)
        {
            // With a one-step exchange the plain path must exist at every look. Without it there
            // is a short gap between the two moves, and only openStoredSetFile promises to bridge
            // it.
            const auto found = inOneStep ? watched.existsAsFile() : openStoredSetFile (hrtfs, "ear", watched) != nullptr;
            misses += found ? 0 : 1;
            ++looks;
        }
    });

    // The checks in this loop must not leave the function: returning before the join would destroy
    // a running thread and end the whole program.
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ (convertSofaToFilterSets (interpolator, path, hrtfs), conversionSucceeded);

    done = true;
    looker.join();
    EXPECT_EQ (misses.load(), 0) << "in " << looks.load() << " looks" << (inOneStep ? "" : ", through the readers' wait");
    EXPECT_EQ (storedFiles ("ear"), 50);
    EXPECT_EQ (hrtfs.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (ConversionOutcome, WhereFoldersAreReplacedInTwoMovesAReaderFindsTheEarlierSetMeanwhile)
{
    // As where the system has no exchange of two folders: the old one aside, the new one in.
    const auto setFolder = hrtfs.getChildFile ("ear");
    const auto file = filterSetFile (hrtfs, "ear", 1, 48000);
    ASSERT_TRUE (file.create().wasOk() && file.replaceWithText ("filters"));
    const auto staging = stagingFolder (hrtfs, "ear"), replaced = replacedFolder (hrtfs, "ear");

    std::atomic<bool> done { false };
    std::atomic<int> misses { 0 }, looks { 0 };

    std::thread looker ([&]
    {
        while (! done)
        {
            misses += openStoredSetFile (hrtfs, "ear", file) != nullptr ? 0 : 1;
            ++looks;
        }
    });

    auto replacements = 0;

    // Each round copies the live file into a new staging folder and swaps that in, always by two
    // moves, even where an exchange is available. The first step that fails ends the loop, so the
    // count of 500 shows that none did, and the looker is still joined.
    while (replacements < 500 && staging.createDirectory().wasOk() && file.copyFileTo (staging.getChildFile (file.getFileName()))
           && replaceSetFolder (setFolder, staging, replaced, FolderSwap::inTwoMoves))
        ++replacements;

    done = true;
    looker.join();
    EXPECT_EQ (replacements, 500);
    EXPECT_EQ (misses.load(), 0) << "in " << looks.load() << " looks";
    EXPECT_FALSE (staging.exists());
    EXPECT_FALSE (replaced.exists());

    // A run that ended between the two moves left the set aside: it is read from there, and
    // a file that the set does not have is missing.
    ASSERT_TRUE (setFolder.moveFileTo (replaced));
    // The set's own folder is missing now, so the text can only come from the folder moved aside.
    const auto stream = openStoredSetFile (hrtfs, "ear", file);
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (stream->readEntireStreamAsString(), "filters");
    // The set holds only the file of order 1, so looking in both places must end in null and not
    // in a wait without end.
    EXPECT_EQ (openStoredSetFile (hrtfs, "ear", filterSetFile (hrtfs, "ear", 2, 48000)), nullptr);
}
