/*
 * Pins down how a path becomes a set name, which names are accepted, and where the file for a
 * name, order and sample rate lies. The steps build on each other: extracting a name does not
 * validate it, and building a file path yields an empty file when the name, the order, the rate or
 * the base folder is unusable.
 */
#include <FilterSetNaming.h>

#include <gtest/gtest.h>

using namespace vqk::hrtf;

TEST (FilterSetNaming, SetNameIsTheFileNameWithoutFolderAndExtension)
{
    // Only the last extension goes, and a name that is nothing but an extension stays whole.
    // Results such as "." and "" are for the name check to refuse.
    const struct { const char* path; const char* name; } cases[] {
        { "/home/me/Sets/ear.sofa", "ear" },
        { "/home/me/Sets/my.head.sofa", "my.head" },
        { "/home/me/Sets/myhead", "myhead" },
        { "ear.sofa", "ear" },
        { "/home/me/my.sets/head", "head" },
        { "/home/me/.sofa", ".sofa" },
        { "/home/me/..sofa", "." },
        { "/home/me/", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (setNameFromPath (c.path), juce::String (c.name)) << c.path;

   #if ! JUCE_WINDOWS
    // A backslash is an ordinary character in a file name here; the name check refuses it.
    EXPECT_EQ (setNameFromPath ("/sets/a\\b.sofa"), "a\\b");
    EXPECT_FALSE (isValidSetName (setNameFromPath ("/sets/a\\b.sofa")));
   #endif
}

TEST (FilterSetNaming, NamesThatCouldLeaveTheFolderAreRefused)
{
    // Dots are refused only where they form the whole name, and a tilde only at the front, as
    // "..ear" and "a~b" below show.
    for (const auto* bad : { "", ".", "..", "a/b", "a\\b", "~", "~user", "bad\nname", "tab\tname", "del\x7fname" })
        EXPECT_FALSE (isValidSetName (bad)) << bad;

    for (const auto* good : { "ear", "my.head", "Google Resonance (YouTube360)", "..ear", "a~b", "...x" })
        EXPECT_TRUE (isValidSetName (good)) << good;
}

TEST (FilterSetNaming, FilesLieInTheSetFolderOrNowhere)
{
    const juce::File hrtfs ("/data/Vqk/Jrqvelune/HRTFs");

    EXPECT_EQ (filterSetFileName ("ear", 3, 48000), "ear_3_48000.wav");
    EXPECT_EQ (filterSetFile (hrtfs, "ear", 10, 192000).getFullPathName(), "/data/Vqk/Jrqvelune/HRTFs/ear/ear_10_192000.wav");
    EXPECT_EQ (filterSetFile (hrtfs, "MyHead", 7, 48000).getFileName(), "MyHead_7_48000.wav");

    // Each call spoils one argument and keeps the others valid, so every refusal has a single
    // cause.
    EXPECT_EQ (filterSetFile (hrtfs, "..", 1, 44100), juce::File());
    EXPECT_EQ (filterSetFile (hrtfs, "../x", 1, 44100), juce::File());
    EXPECT_EQ (filterSetFile (hrtfs, "ear", 0, 44100), juce::File());
    EXPECT_EQ (filterSetFile (hrtfs, "ear", 11, 44100), juce::File());
    EXPECT_EQ (filterSetFile (hrtfs, "ear", 1, 32000), juce::File());
    EXPECT_EQ (filterSetFile (juce::File(), "ear", 1, 44100), juce::File());

    EXPECT_TRUE (isSupportedSampleRate (88200));
    EXPECT_FALSE (isSupportedSampleRate (32000));
}
