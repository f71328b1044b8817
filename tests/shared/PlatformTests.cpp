#include <gtest/gtest.h>

#include "Platform.h"

#include <cstdlib>
#include <string>

using namespace vqk::platform;

TEST (Platform, LeadingVersionNumber)
{
    struct Case { const char* text; int expected; };

    for (const auto& c : { Case { "7.12.0.0", 7 }, Case { "6.83.0.1", 6 }, Case { "12", 12 },
                           Case { "", 0 }, Case { "v7", 0 }, Case { ".7", 0 }, Case { "99999999999", 0 } })
        EXPECT_EQ (leadingVersionNumber (c.text), c.expected) << c.text;
}

TEST (Platform, LinuxExecutablesCarryNoVersion)
{
    EXPECT_EQ (executableMajorVersion (juce::File::getSpecialLocation (juce::File::currentExecutableFile)), 0);
}

TEST (Platform, FoldersFollowXdgRules)
{
    const auto home = userProfileFolder();
    ASSERT_NE (home, juce::File());

    struct SavedVariable
    {
        explicit SavedVariable (const char* n) : name (n), had (std::getenv (n) != nullptr), value (had ? std::getenv (n) : "") {}
        ~SavedVariable() { if (had) setenv (name, value.c_str(), 1); else unsetenv (name); }
        const char* name;
        bool had;
        std::string value;
    };

    const SavedVariable config ("XDG_CONFIG_HOME"), desktop ("XDG_DESKTOP_DIR");

    setenv ("XDG_CONFIG_HOME", "/tmp/vqk-config", 1);
    setenv ("XDG_DESKTOP_DIR", "/tmp/vqk-desktop", 1);
    EXPECT_EQ (applicationDataFolder(), juce::File ("/tmp/vqk-config"));
    EXPECT_EQ (desktopFolder(), juce::File ("/tmp/vqk-desktop"));

    // Relative values are ignored, as the XDG rules say.
    setenv ("XDG_CONFIG_HOME", "relative/config", 1);
    unsetenv ("XDG_DESKTOP_DIR");
    EXPECT_EQ (applicationDataFolder(), home.getChildFile (".config"));
    EXPECT_TRUE (desktopFolder().isAChildOf (home) || desktopFolder() == home);
}

TEST (Platform, ExistenceAndDirectories)
{
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    EXPECT_TRUE (isDirectory (temp));
    EXPECT_TRUE (exists (temp));
    EXPECT_FALSE (exists (temp.getChildFile ("vqk-does-not-exist-42")));

    const auto file = temp.getNonexistentChildFile ("vqk-platform", ".txt");
    ASSERT_TRUE (file.replaceWithText ("x"));
    EXPECT_TRUE (exists (file));
    EXPECT_FALSE (isDirectory (file));
    file.deleteFile();
}

TEST (Platform, LinuxNameLimitCountsBytesOfUtf8)
{
    const auto e = juce::String::fromUTF8 ("\xc3\xa9");
    struct Case { juce::String name; bool fits; };

    for (const auto& c : { Case { juce::String::repeatedString ("a", 255), true },
                           Case { juce::String::repeatedString ("a", 256), false },
                           Case { juce::String::repeatedString (e, 127) + "a", true },
                           Case { juce::String::repeatedString (e, 128), false } })
        EXPECT_EQ (fitsFileNameLimit (c.name), c.fits) << c.name.getNumBytesAsUTF8() << " bytes";
}
