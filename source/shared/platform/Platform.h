#pragma once

#include <juce_core/juce_core.h>

/** The few operating-system services that the plug-ins need, behind one small interface
    with a Windows and a Linux implementation.
*/
namespace vqk::platform
{
    /** The host families whose bus layouts differ. */
    enum class HostKind
    {
        other,
        reaper,
        steinberg   ///< Cubase (any edition, including its bridge) or Nuendo; not Wavelab
    };

    struct HostInfo
    {
        HostKind kind = HostKind::other;

        /** Major number of the host executable's file version; 0 when it carries none. */
        int majorVersion = 0;
    };

    /** Identifies the host of this process from the framework's host detection and the
        version of the host executable. */
    HostInfo detectHost();

    /** Leading decimal digits of a version text such as "7.12.0.0"; 0 when there are none. */
    int leadingVersionNumber (const juce::String& versionText);

    /** The major file version of an executable, 0 when it has no version information
        (always so on Linux, where executables carry none). */
    int executableMajorVersion (const juce::File& executable);

    /** The user's roaming application-data folder (Windows: CSIDL_APPDATA; Linux: the XDG
        configuration folder). Not created; an invalid File when the system reports none. */
    juce::File applicationDataFolder();

    /** The user's desktop folder (Windows: CSIDL_DESKTOPDIRECTORY; Linux: XDG_DESKTOP_DIR,
        else ~/Desktop). Not created; an invalid File when it cannot be told (no home folder
        for a value relative to it). */
    juce::File desktopFolder();

    /** The user's profile (home) folder. */
    juce::File userProfileFolder();

    /** True when something exists at the path and it is a directory (GetFileAttributesW on
        Windows, stat elsewhere). */
    bool isDirectory (const juce::File& path);

    /** True when something exists at the path. */
    bool exists (const juce::File& path);

    /** True when the name is short enough to be the name of one file or folder: at most 255
        UTF-16 units on Windows (NTFS), 255 bytes of UTF-8 on Linux (NAME_MAX). */
    bool fitsFileNameLimit (const juce::String& name);

    /** True when the two names name the same file or folder in one folder, compared as this
        platform's file system compares names: exactly on Linux, without regard to letter case
        on Windows. */
    bool sameFileName (const juce::String& a, const juce::String& b);

    /** Makes the folder and every missing folder above it. A folder that another thread or
        process makes at the same moment counts as made: false only when the folder is not
        there afterwards. */
    bool createFolder (const juce::File& folder);

    /** Exchanges two existing entries of one file system in one step: afterwards each path
        names what the other named, and neither is missing at any moment (Linux: renameat2
        with RENAME_EXCHANGE). False, with nothing changed, where the system or the file
        system offers no such step; Windows has none. */
    bool exchangePaths (const juce::File& a, const juce::File& b);

    /** An exclusive lock on a file, respected by every thread and every process that locks
        the same file through this class, and released by the system when the process that
        holds it ends (Linux: flock; Windows: LockFileEx). */
    class FileLock
    {
    public:
        explicit FileLock (const juce::File& lockFile);

        /** Releases the lock if it is held. */
        ~FileLock();

        enum class Attempt
        {
            taken,          ///< this object holds the lock (also when it held it already)
            heldElsewhere,  ///< another object, in this process or another, holds it
            failed          ///< the file cannot be created or opened
        };

        /** Takes the lock when no one holds it, without waiting; creates the file (not its
            folder) when it is missing. */
        Attempt tryLock();

        void unlock();

    private:
        const juce::File file;

       #if JUCE_WINDOWS
        void* handle = nullptr;
       #else
        int descriptor = -1;
       #endif

        JUCE_DECLARE_NON_COPYABLE (FileLock)
    };
}
