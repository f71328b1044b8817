#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** How a converted set takes the place of a stored one in the stored sets' folder, which every
    instance of the plug-in and every host on the machine share, and how readers of stored sets
    see that happen.
*/
namespace vqk::hrtf
{
    /** "~<set>.converting": the folder beside the set folders into which a conversion writes the
        set's files before they take the place of the set's folder. Like every name that starts
        with '~', isValidSetName refuses it, so the loader and the manager never take it for a
        set. */
    juce::String stagingFolderName (const juce::String& setName);

    /** "~<set>.replaced": where the set's earlier folder goes while the new one is moved in,
        where the system cannot exchange the two in one step. */
    juce::String replacedFolderName (const juce::String& setName);

    juce::File stagingFolder (const juce::File& hrtfsFolder, const juce::String& setName);
    juce::File replacedFolder (const juce::File& hrtfsFolder, const juce::String& setName);

    /** The file that a conversion locks while it writes into the stored sets' folder: beside
        that folder, so that the folder itself holds nothing but sets. */
    juce::File storedSetsLockFile (const juce::File& hrtfsFolder);

    enum class FolderSwap
    {
        inOneStepWherePossible,
        inTwoMoves      ///< the old folder aside, then the new one in, as where no exchange exists
    };

    /** Puts a staged set in the place of the set's folder, and deletes the earlier set. Where
        the system can exchange two folders in one step the set is never missing; otherwise its
        old folder is moved to `replaced` and the staged one moved in. On failure the set's
        folder is as it was and the staging folder is still there.

        Only for a conversion that holds the lock of storedSetsLockFile: the staging and
        replaced folders are then its own. */
    bool replaceSetFolder (const juce::File& setFolder, const juce::File& staging, const juce::File& replaced,
                           FolderSwap swap = FolderSwap::inOneStepWherePossible);

    /** Only for a conversion that holds the lock of storedSetsLockFile: every staging and
        replaced folder in the stored sets' folder was then left by a run that ended early. A
        set that such a run had moved aside goes back to its place, and the rest is deleted. */
    void clearWhatEndedRunsLeft (const juce::File& hrtfsFolder);

    /** Opens a file of a stored set (one of filterSetFile) for reading; null when it is not
        there or is a folder. Where a set converted again could not be exchanged with its new
        folder in one step, the set's folder is missing while the new one is moved in (or for
        good, when that run ended in between), and its earlier folder waits under the replaced
        name, whole: the file is then read from there. */
    std::unique_ptr<juce::FileInputStream> openStoredSetFile (const juce::File& hrtfsFolder, const juce::String& setName,
                                                              const juce::File& file);
}
