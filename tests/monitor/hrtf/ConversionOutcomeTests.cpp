#include "ConversionFixture.h"

#include <FilterSetNaming.h>
#include <SofaFilterSetConversion.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <map>
#include <string_view>

using namespace vqk::hrtf;

namespace
{
    class ConversionOutcome : public ConversionFixture
    {
    protected:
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
            return hrtfs.getChildFile (set).getNumberOfChildFiles (juce::File::findFilesAndDirectories);
        }

        /** Everything under the HRTFs folder: relative path to size and hash of the contents,
            folders with a trailing '/'. */
        std::map<juce::String, juce::String> storedContents() const
        {
            std::map<juce::String, juce::String> contents;

            for (const auto& entry : juce::RangedDirectoryIterator (hrtfs, true, "*", juce::File::findFilesAndDirectories))
            {
                const auto& file = entry.getFile();
                juce::MemoryBlock data;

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
    const auto hemisphere = fixture ("half", 0.5, sofaFixtures::grid (30.0, 0.0, 90.0, 30.0));

    EXPECT_EQ (convertSofaToFilterSets (interpolator, scratch.get().getChildFile ("missing.sofa").getFullPathName(), hrtfs),
               sofaLoadFailed);
    EXPECT_EQ (convertSofaToFilterSets (interpolator, scratch.get().getFullPathName() + "/..sofa", hrtfs), invalidSetName);
    EXPECT_EQ (convertSofaToFilterSets (interpolator, scratch.get().getFullPathName() + "/", hrtfs), invalidSetName);
    EXPECT_EQ (convertSofaToFilterSets (interpolator, scratch.get().getFullPathName() + "/~me.sofa", hrtfs), invalidSetName);
    EXPECT_EQ (convertSofaToFilterSets (interpolator, hemisphere, hrtfs), setNotConvertible);

    const auto huge = scratch.get().getChildFile ("huge.sofa");
    huge.create();
    std::filesystem::resize_file (huge.getFullPathName().toStdString(), (std::uintmax_t) SofaHrirInterpolator::maxFileBytes + 1);
    EXPECT_EQ (convertSofaToFilterSets (interpolator, huge.getFullPathName(), hrtfs), setTooLarge);

    EXPECT_EQ (convertSofaToFilterSets (interpolator, fixture ("ear"), juce::File()), fileWriteFailed);
    EXPECT_FALSE (hrtfs.exists());
}

TEST_F (ConversionOutcome, NamesTooLongForTheFileSystemAreRefusedBeforeAnythingIsRead)
{
    // The longest file, "<set>_10_192000.wav", is written through the temporary file
    // ".<set>_10_192000_temp<up to 8 hex digits>.wav": 28 bytes beside the set name, so the
    // longest set name whose names all fit 255 bytes has 227.
    const juce::File source (fixture ("ear"));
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
        const auto label = juce::String (c.name.length()) + " characters, " + juce::String (c.name.getNumBytesAsUTF8()) + " bytes";
        const auto path = scratch.get().getChildFile (c.name + ".sofa");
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
        hrtfs.deleteRecursively();
        const auto setFolder = hrtfs.getChildFile ("ear");

        if (c.stored == Stored::oldSet)
        {
            ASSERT_TRUE (setFolder.createDirectory());
            juce::MemoryBlock junk (1000);
            junk.fillWith (0x55);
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
        EXPECT_EQ (storedContents(), before) << c.label;
    }
}

TEST_F (ConversionOutcome, ConvertingAgainReplacesEveryFileWhole)
{
    const auto path = fixture ("ear");
    const auto oldFile = filterSetFile (hrtfs, "ear", 1, 44100);
    oldFile.getParentDirectory().createDirectory();
    juce::MemoryBlock junk (1 << 20, true);
    oldFile.replaceWithData (junk.getData(), junk.getSize());
    oldFile.getSiblingFile ("ear_11_44100.wav").replaceWithText ("left by someone");

    ASSERT_EQ (convertSofaToFilterSets (interpolator, path, hrtfs), conversionSucceeded);
    EXPECT_EQ (storedFiles ("ear"), 50);
    EXPECT_EQ (hrtfs.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_LT (oldFile.getSize(), 4096);

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (oldFile.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 4u);
    EXPECT_EQ (reader->lengthInSamples, 15);   // 16 samples at 48 kHz
}

TEST_F (ConversionOutcome, CancellingStopsSoonAndIsReported)
{
    const auto path = fixture ("ear");
    int calls = 0;
    auto countOnly = [&calls] { ++calls; return false; };
    ASSERT_EQ (convertSofaToFilterSets (interpolator, path, hrtfs, countOnly), conversionSucceeded);
    EXPECT_GE (calls, 5 * 10 + 50);   // every rate, every order and every file

    for (const int stopAfter : { 1, 20, 60, 90 })
    {
        int asked = 0;
        auto stop = [&asked, stopAfter] { return ++asked > stopAfter; };
        EXPECT_EQ (convertSofaToFilterSets (interpolator, path, hrtfs, stop), conversionCancelled) << stopAfter;
        EXPECT_EQ (asked, stopAfter + 1) << stopAfter;
    }
}

TEST_F (ConversionOutcome, LoudSetIsScaledAsAWholeNotClipped)
{
    float gain = 0.0f;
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
            juce::Range<float> range[121];
            reader->readMaxLevels (0, reader->lengthInSamples, range, (int) reader->numChannels);

            for (unsigned c = 0; c < reader->numChannels; ++c)
                peak = std::max ({ peak, range[c].getEnd(), -range[c].getStart() });
        }
    }

    // The largest value of the set reaches full scale and nothing lies beyond it.
    EXPECT_GT (peak, 0.999f);
    EXPECT_LE (peak, 1.0f);
}
