#include "FilterSetFolders.h"

#include "FilterSetNaming.h"
#include "Platform.h"

namespace vqk::hrtf
{
namespace
{
    juce::File folderIn (const juce::File& hrtfsFolder, const juce::String& name)
    {
        // getChildFile would take a name that starts with '~' for a path in a home folder.
        return juce::File (juce::File::addTrailingSeparator (hrtfsFolder.getFullPathName()) + name);
    }
}

juce::String stagingFolderName (const juce::String& setName)  { return "~" + setName + ".converting"; }
juce::String replacedFolderName (const juce::String& setName) { return "~" + setName + ".replaced"; }

juce::File stagingFolder (const juce::File& hrtfsFolder, const juce::String& setName)
{
    return folderIn (hrtfsFolder, stagingFolderName (setName));
}

juce::File replacedFolder (const juce::File& hrtfsFolder, const juce::String& setName)
{
    return folderIn (hrtfsFolder, replacedFolderName (setName));
}

juce::File storedSetsLockFile (const juce::File& hrtfsFolder)
{
    return hrtfsFolder.getSiblingFile ("." + hrtfsFolder.getFileName() + ".lock");
}

bool replaceSetFolder (const juce::File& setFolder, const juce::File& staging, const juce::File& replaced, FolderSwap swap)
{
    // Whatever else has the set's name is not a set, and not ours to delete.
    if (setFolder.exists() && ! setFolder.isDirectory())
        return false;

    if (replaced.exists() && ! replaced.deleteRecursively())
        return false;

    if (! setFolder.exists())
        return staging.moveFileTo (setFolder);

    // Exchanged, the staging folder holds the old set, and a reader finds the set's files at
    // every moment, old or new.
    if (swap == FolderSwap::inOneStepWherePossible && platform::exchangePaths (staging, setFolder))
    {
        staging.deleteRecursively();
        return true;
    }

    if (! setFolder.moveFileTo (replaced))
        return false;

    if (! staging.moveFileTo (setFolder))
    {
        replaced.moveFileTo (setFolder);
        return false;
    }

    // The new set is in place; an old folder that resists stays hidden until the next
    // conversion of the set removes it.
    replaced.deleteRecursively();
    return true;
}

std::unique_ptr<juce::FileInputStream> openStoredSetFile (const juce::File& hrtfsFolder, const juce::String& setName,
                                                          const juce::File& file)
{
    const auto setFolder = filterSetFolder (hrtfsFolder, setName);
    const auto replaced = replacedFolder (hrtfsFolder, setName);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) replacementWaitMs;

    auto open = [&file]() -> std::unique_ptr<juce::FileInputStream>
    {
        if (! file.existsAsFile())
            return nullptr;

        return file.createInputStream();
    };

    for (;;)
    {
        if (auto stream = open())
            return stream;

        // With the set's folder in its place a missing file stays missing. Without it, an
        // earlier folder moved aside shows a conversion that is moving the new one in.
        const auto beingReplaced = replaced.isDirectory() && ! setFolder.isDirectory();

        // What was seen may have changed since the file was looked for: look once more.
        if (! beingReplaced || juce::Time::getMillisecondCounter() >= deadline)
            return open();

        juce::Thread::sleep (1);
    }
}
}
