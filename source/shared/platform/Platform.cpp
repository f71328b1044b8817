#include "Platform.h"

#include <juce_audio_processors/juce_audio_processors.h>

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shlobj.h>
#else
 #include <cerrno>
 #include <climits>
 #include <cstdio>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace vqk::platform
{

int leadingVersionNumber (const juce::String& versionText)
{
    const auto digits = versionText.trimStart().initialSectionContainingOnly ("0123456789");

    if (digits.isEmpty())
        return 0;

    // Guard against absurdly long digit runs in a malformed version text.
    return digits.length() > 9 ? 0 : digits.getIntValue();
}

#if JUCE_WINDOWS

static juce::File specialFolder (int csidl)
{
    WCHAR path[MAX_PATH + 256] = {};

    if (SHGetSpecialFolderPathW (nullptr, path, csidl, FALSE))
        return juce::File (juce::String (path));

    return {};
}

int executableMajorVersion (const juce::File& executable)
{
    const auto path = executable.getFullPathName();
    DWORD handle = 0;
    const auto size = GetFileVersionInfoSizeW (path.toWideCharPointer(), &handle);

    if (size == 0)
        return 0;

    juce::HeapBlock<char> data (size, true);

    if (! GetFileVersionInfoW (path.toWideCharPointer(), 0, size, data))
        return 0;

    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;

    if (! VerQueryValueW (data, L"\\", (void**) &info, &length) || info == nullptr)
        return 0;

    const auto text = juce::String ((int) HIWORD (info->dwFileVersionMS)) + "."
                    + juce::String ((int) LOWORD (info->dwFileVersionMS)) + "."
                    + juce::String ((int) HIWORD (info->dwFileVersionLS)) + "."
                    + juce::String ((int) LOWORD (info->dwFileVersionLS));
    return leadingVersionNumber (text);
}

static juce::File hostExecutable()
{
    WCHAR path[32768] = {};
    const auto length = GetModuleFileNameW (nullptr, path, (DWORD) std::size (path));

    if (length == 0)
        return {};

    return juce::File (juce::String (path, (size_t) length));
}

juce::File applicationDataFolder()  { return specialFolder (CSIDL_APPDATA); }
juce::File desktopFolder()          { return specialFolder (CSIDL_DESKTOPDIRECTORY); }
juce::File userProfileFolder()      { return specialFolder (CSIDL_PROFILE); }

bool isDirectory (const juce::File& path)
{
    const auto attributes = GetFileAttributesW (path.getFullPathName().toWideCharPointer());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool exists (const juce::File& path)
{
    return GetFileAttributesW (path.getFullPathName().toWideCharPointer()) != INVALID_FILE_ATTRIBUTES;
}

bool fitsFileNameLimit (const juce::String& name)
{
    // NTFS counts UTF-16 units; a character beyond the Basic Multilingual Plane takes two.
    constexpr size_t maxNameUnits = 255;
    const auto units = juce::CharPointer_UTF16::getBytesRequiredFor (name.getCharPointer())
                         / sizeof (juce::CharPointer_UTF16::CharType);
    return units <= maxNameUnits;
}

bool sameFileName (const juce::String& a, const juce::String& b)
{
    // NTFS compares names by their upper-case forms, as CompareStringOrdinal does.
    return CompareStringOrdinal (a.toWideCharPointer(), -1, b.toWideCharPointer(), -1, TRUE) == CSTR_EQUAL;
}

bool exchangePaths (const juce::File&, const juce::File&)
{
    // MoveFileEx replaces only files, and nothing swaps two folders in one step.
    return false;
}

FileLock::Attempt FileLock::tryLock()
{
    if (handle != nullptr)
        return Attempt::taken;

    const auto h = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_HIDDEN, nullptr);

    // A program that opens the file without sharing it (a virus scanner) keeps it for a
    // moment only.
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION ? Attempt::heldElsewhere : Attempt::failed;

    // Locks of LockFileEx belong to the handle, so two handles in one process exclude each
    // other as two processes do.
    OVERLAPPED overlapped {};

    if (! LockFileEx (h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &overlapped))
    {
        const auto error = GetLastError();
        CloseHandle (h);
        return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? Attempt::heldElsewhere : Attempt::failed;
    }

    handle = h;
    return Attempt::taken;
}

void FileLock::unlock()
{
    if (handle == nullptr)
        return;

    OVERLAPPED overlapped {};
    UnlockFileEx (handle, 0, 1, 0, &overlapped);
    CloseHandle (handle);
    handle = nullptr;
}

#else

int executableMajorVersion (const juce::File&)
{
    // ELF executables carry no version resource.
    return 0;
}

static juce::File hostExecutable()
{
    return juce::File::getSpecialLocation (juce::File::hostApplicationPath);
}

juce::File userProfileFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

/** The XDG rules take only absolute paths. The framework counts a leading '~' as absolute
    too, and would look up a user of the name that follows it. */
static bool isXdgAbsolutePath (const juce::String& path)
{
    return path.startsWithChar ('/');
}

static juce::File absoluteFolderFromEnvironment (const char* name)
{
    const auto value = juce::SystemStats::getEnvironmentVariable (name, {});

    if (isXdgAbsolutePath (value))
        return juce::File (value);

    return {};
}

juce::File applicationDataFolder()
{
    if (auto folder = absoluteFolderFromEnvironment ("XDG_CONFIG_HOME"); folder != juce::File())
        return folder;

    const auto home = userProfileFolder();
    return home == juce::File() ? juce::File() : home.getChildFile (".config");
}

juce::File desktopFolder()
{
    if (auto folder = absoluteFolderFromEnvironment ("XDG_DESKTOP_DIR"); folder != juce::File())
        return folder;

    const auto home = userProfileFolder();

    // xdg-user-dirs keeps the user's choice in user-dirs.dirs as XDG_DESKTOP_DIR="$HOME/...".
    const auto config = applicationDataFolder();
    const auto userDirs = config == juce::File() ? juce::File() : config.getChildFile ("user-dirs.dirs");

    if (userDirs.existsAsFile())
    {
        juce::StringArray lines;
        userDirs.readLines (lines);

        for (auto line : lines)
        {
            line = line.trim();

            if (! line.startsWith ("XDG_DESKTOP_DIR="))
                continue;

            auto value = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();

            // Without a home folder, a value relative to it names no folder at all (and the
            // framework would make "/Desktop" of it).
            if (value.startsWith ("$HOME/"))
                return home == juce::File() ? juce::File() : home.getChildFile (value.substring (6));

            if (value == "$HOME")
                return home;

            if (isXdgAbsolutePath (value))
                return juce::File (value);
        }
    }

    return home == juce::File() ? juce::File() : home.getChildFile ("Desktop");
}

bool isDirectory (const juce::File& path)
{
    struct stat info {};
    return stat (path.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
}

bool exists (const juce::File& path)
{
    struct stat info {};
    return stat (path.getFullPathName().toRawUTF8(), &info) == 0;
}

bool fitsFileNameLimit (const juce::String& name)
{
    // Linux file systems count the bytes of the name as it is passed to them, in UTF-8.
    return name.getNumBytesAsUTF8() <= (size_t) NAME_MAX;
}

bool sameFileName (const juce::String& a, const juce::String& b)
{
    // Linux file systems compare the bytes of names: "MyHead" and "myhead" are two folders.
    return a == b;
}

bool exchangePaths (const juce::File& a, const juce::File& b)
{
    // glibc 2.28 and later; file systems without the exchange (some network and FUSE file
    // systems) refuse it with EINVAL and change nothing.
    return ::renameat2 (AT_FDCWD, a.getFullPathName().toRawUTF8(), AT_FDCWD, b.getFullPathName().toRawUTF8(),
                        RENAME_EXCHANGE) == 0;
}

FileLock::Attempt FileLock::tryLock()
{
    if (descriptor >= 0)
        return Attempt::taken;

    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);

    if (fd < 0)
        return Attempt::failed;

    // flock belongs to the open file, not to the process (as fcntl's locks do), so two
    // objects in one process exclude each other as two processes do.
    int result;

    do
        result = ::flock (fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);

    if (result != 0)
    {
        const auto error = errno;
        ::close (fd);
        return error == EWOULDBLOCK ? Attempt::heldElsewhere : Attempt::failed;
    }

    descriptor = fd;
    return Attempt::taken;
}

void FileLock::unlock()
{
    if (descriptor < 0)
        return;

    ::flock (descriptor, LOCK_UN);
    ::close (descriptor);
    descriptor = -1;
}

#endif

FileLock::FileLock (const juce::File& lockFile) : file (lockFile) {}

FileLock::~FileLock()
{
    unlock();
}

bool createFolder (const juce::File& folder)
{
    if (folder == juce::File())
        return false;

    if (isDirectory (folder))
        return true;

    // File::createDirectory makes the missing folders above, but fails when one of them
    // appears between its check and its mkdir: each level is made here, and counts as made
    // when it is there afterwards, whoever made it.
    const auto parent = folder.getParentDirectory();

    if (parent != folder && ! createFolder (parent))
        return false;

    folder.createDirectory();
    return isDirectory (folder);
}

HostInfo detectHost()
{
    const juce::PluginHostType host;
    HostInfo info;

    if (host.isReaper())
    {
        info.kind = HostKind::reaper;
        info.majorVersion = executableMajorVersion (hostExecutable());
    }
    else if (host.isCubase() || host.isCubaseBridged() || host.isNuendo())
    {
        info.kind = HostKind::steinberg;
        info.majorVersion = executableMajorVersion (hostExecutable());
    }

    return info;
}

} // namespace vqk::platform
