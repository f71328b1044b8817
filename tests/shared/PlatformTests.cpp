#include <gtest/gtest.h>

#include "Platform.h"
#include "ScratchFolder.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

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

namespace
{
    /** Puts an environment variable back as it was. */
    struct SavedVariable
    {
        explicit SavedVariable (const char* n) : name (n), had (std::getenv (n) != nullptr), value (had ? std::getenv (n) : "") {}
        ~SavedVariable() { if (had) setenv (name, value.c_str(), 1); else unsetenv (name); }
        const char* name;
        bool had;
        std::string value;
    };
}

TEST (Platform, FoldersFollowXdgRules)
{
    const auto home = userProfileFolder();
    ASSERT_NE (home, juce::File());

    const SavedVariable config ("XDG_CONFIG_HOME"), desktop ("XDG_DESKTOP_DIR");

    setenv ("XDG_CONFIG_HOME", "/tmp/vqk-config", 1);
    setenv ("XDG_DESKTOP_DIR", "/tmp/vqk-desktop", 1);
    EXPECT_EQ (applicationDataFolder(), juce::File ("/tmp/vqk-config"));
    EXPECT_EQ (desktopFolder(), juce::File ("/tmp/vqk-desktop"));

    // Relative values are ignored, as the XDG rules say; so is one that starts with '~'.
    for (const auto* relative : { "relative/config", "~nosuchuser/cfg", "~/cfg" })
    {
        setenv ("XDG_CONFIG_HOME", relative, 1);
        setenv ("XDG_DESKTOP_DIR", relative, 1);
        EXPECT_EQ (applicationDataFolder(), home.getChildFile (".config")) << relative;
        EXPECT_TRUE (desktopFolder().isAChildOf (home) || desktopFolder() == home) << relative;
    }
}

TEST (Platform, ADesktopNamedInUserDirsIsUnknownWithoutAHomeAndWhenNotAbsolute)
{
    const SavedVariable homeVariable ("HOME"), config ("XDG_CONFIG_HOME"), desktop ("XDG_DESKTOP_DIR");
    const ScratchFolder scratch;
    setenv ("XDG_CONFIG_HOME", scratch.get().getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_DESKTOP_DIR");

    struct Case { const char* home; const char* line; juce::File desktop; };
    const auto homeFolder = scratch.get().getChildFile ("home");

    for (const auto& c : { Case { "", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"", {} },
                           Case { "", "XDG_DESKTOP_DIR=\"$HOME\"", {} },
                           Case { "", "XDG_DESKTOP_DIR=\"/srv/desk\"", juce::File ("/srv/desk") },
                           Case { "", "XDG_DESKTOP_DIR=\"~nosuchuser/desk\"", {} },
                           Case { nullptr, "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"", homeFolder.getChildFile ("Schreibtisch") },
                           Case { nullptr, "XDG_DESKTOP_DIR=\"~nosuchuser/desk\"", homeFolder.getChildFile ("Desktop") } })
    {
        setenv ("HOME", c.home != nullptr ? c.home : homeFolder.getFullPathName().toRawUTF8(), 1);
        ASSERT_TRUE (scratch.get().getChildFile ("user-dirs.dirs")
                         .replaceWithText ("# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Music\"\n" + juce::String (c.line) + "\n"));
        EXPECT_EQ (desktopFolder(), c.desktop) << "HOME " << (c.home != nullptr ? "empty" : "set") << ", " << c.line;
    }
}

TEST (Platform, FileNamesCompareAsTheFileSystemComparesThem)
{
    EXPECT_TRUE (sameFileName ("MyHead", "MyHead"));
    EXPECT_FALSE (sameFileName ("MyHead", "myhead")) << "Linux file systems tell letter cases apart";
    EXPECT_FALSE (sameFileName ("MyHead", "MyHead "));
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

TEST (Platform, AFolderThatOthersMakeAtTheSameMomentCountsAsMade)
{
    // Two instances that convert their first set at the same moment both make the stored sets'
    // folders; the one that loses the race between the check and the mkdir has them as well.
    const ScratchFolder scratch;
    constexpr int numThreads = 8;
    std::atomic<int> failures { 0 };

    for (int round = 0; round < 50; ++round)
    {
        const auto folder = scratch.get().getChildFile (juce::String (round) + "/Vqk/Jrqvelune/HRTFs");
        std::atomic<int> ready { 0 };
        std::vector<std::thread> threads;

        for (int t = 0; t < numThreads; ++t)
        {
            threads.emplace_back ([&]
            {
                for (++ready; ready.load() < numThreads;)
                    std::this_thread::yield();

                if (! createFolder (folder))
                    ++failures;
            });
        }

        for (auto& thread : threads)
            thread.join();

        ASSERT_TRUE (folder.isDirectory());
    }

    EXPECT_EQ (failures.load(), 0);
    EXPECT_FALSE (createFolder (juce::File()));

    // A file in the way is not a folder.
    const auto file = scratch.get().getChildFile ("file");
    ASSERT_TRUE (file.replaceWithText ("x"));
    EXPECT_FALSE (createFolder (file.getChildFile ("below")));
}

TEST (Platform, TwoFoldersAreExchangedInOneStep)
{
    const ScratchFolder scratch;
    const auto a = scratch.get().getChildFile ("a"), b = scratch.get().getChildFile ("b");
    ASSERT_TRUE (a.getChildFile ("old.txt").create().wasOk());
    ASSERT_TRUE (b.getChildFile ("new.txt").create().wasOk());

    ASSERT_TRUE (exchangePaths (a, b));
    EXPECT_TRUE (a.getChildFile ("new.txt").existsAsFile());
    EXPECT_TRUE (b.getChildFile ("old.txt").existsAsFile());
    EXPECT_EQ (a.getNumberOfChildFiles (juce::File::findFiles) + b.getNumberOfChildFiles (juce::File::findFiles), 2);

    // Nothing to exchange with: nothing changes.
    const auto missing = scratch.get().getChildFile ("missing");
    EXPECT_FALSE (exchangePaths (a, missing));
    EXPECT_TRUE (a.getChildFile ("new.txt").existsAsFile());
    EXPECT_FALSE (missing.exists());
}

TEST (Platform, AFileLockExcludesEveryOtherHolderUntilItIsReleased)
{
    const ScratchFolder scratch;
    const auto lockFile = scratch.get().getChildFile (".lock");
    using Attempt = FileLock::Attempt;

    {
        FileLock first (lockFile), second (lockFile);
        ASSERT_EQ (first.tryLock(), Attempt::taken);
        EXPECT_TRUE (lockFile.existsAsFile());
        EXPECT_EQ (first.tryLock(), Attempt::taken);
        EXPECT_EQ (second.tryLock(), Attempt::heldElsewhere) << "another holder in the same process";

        first.unlock();
        EXPECT_EQ (second.tryLock(), Attempt::taken);
    }

    // Another process: it cannot take the lock held here, and a lock it holds is released
    // when it ends without letting go.
    const auto tryInChild = [&lockFile] (bool holdUntilExit)
    {
        const auto pid = fork();

        if (pid == 0)
        {
            FileLock child (lockFile);
            const auto attempt = child.tryLock();
            _exit (attempt == Attempt::taken ? (holdUntilExit ? 10 : 0) : attempt == Attempt::heldElsewhere ? 1 : 2);
        }

        int status = 0;
        waitpid (pid, &status, 0);
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    };

    FileLock here (lockFile);
    ASSERT_EQ (here.tryLock(), Attempt::taken);
    EXPECT_EQ (tryInChild (false), 1);
    here.unlock();

    EXPECT_EQ (tryInChild (true), 10);
    EXPECT_EQ (here.tryLock(), Attempt::taken);

    // A lock file that cannot be made.
    EXPECT_EQ (FileLock (scratch.get().getChildFile ("missing/.lock")).tryLock(), Attempt::failed);
}
