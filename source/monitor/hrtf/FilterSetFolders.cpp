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

    // No set of the name: the staged one goes in, and an earlier copy that an ended run left
    // aside (which could not go back) is superseded.
    if (! setFolder.exists())
    {
        if (! staging.moveFileTo (setFolder))
            return false;

        replaced.deleteRecursively();
        return true;
    }

    if (replaced.exists() && ! replaced.deleteRecursively())
        return false;

    // Exchanged, the staging folder holds the old set, and a reader finds the set's files at
    // every moment, old or new.
    if (swap == FolderSwap::inOneStepWherePossible && platform::exchangePaths (staging, setFolder))
    {
        staging.deleteRecursively();
        return true;
    }

    // Windows refuses to move a folder while a file in it is open, as another instance's
    // loader may hold one for a moment: the move is tried again for a second.
    auto movedAside = setFolder.moveFileTo (replaced);

    for (int attempt = 0; ! movedAside && attempt < 100; ++attempt)
    {
        juce::Thread::sleep (10);
        movedAside = setFolder.moveFileTo (replaced);
    }

    if (! movedAside)
        return false;

    if (! staging.moveFileTo (setFolder))
    {
        replaced.moveFileTo (setFolder);
        return false;
    }

    // The new set is in place; an old folder that resists stays hidden until the next
    // conversion removes it.
    replaced.deleteRecursively();
    return true;
}

void clearWhatEndedRunsLeft (const juce::File& hrtfsFolder)
{
    const juce::String staged (".converting"), replaced (".replaced");

    for (const auto& folder : hrtfsFolder.findChildFiles (juce::File::findDirectories, false, "~*"))
    {
        const auto name = folder.getFileName();

        if (name.endsWith (replaced))
        {
            const auto setFolder = filterSetFolder (hrtfsFolder, name.substring (1, name.length() - replaced.length()));

            // The only copy of a set stays where it is when it cannot go back (a reader may
            // hold one of its files open on Windows); the next conversion tries again.
            if (setFolder != juce::File() && ! setFolder.exists())
                folder.moveFileTo (setFolder);
            else
                folder.deleteRecursively();
        }
        else if (name.endsWith (staged))
        {
            folder.deleteRecursively();
        }
    }
}

std::unique_ptr<juce::FileInputStream> openStoredSetFile (const juce::File& hrtfsFolder, const juce::String& setName,
                                                          const juce::File& file)
{
    auto open = [] (const juce::File& f) -> std::unique_ptr<juce::FileInputStream>
    {
        return f.existsAsFile() ? f.createInputStream() : nullptr;
    };

    if (auto stream = open (file))
        return stream;

    const auto setFolder = filterSetFolder (hrtfsFolder, setName);

    if (setFolder != juce::File() && ! setFolder.isDirectory())
        if (auto stream = open (replacedFolder (hrtfsFolder, setName).getChildFile (file.getFileName())))
            return stream;

    // The new folder may have been moved in, and the earlier one deleted, meanwhile.
    return open (file);
}
}
