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
        else ~/Desktop). Not created. */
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
}
