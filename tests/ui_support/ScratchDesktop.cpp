/*
 * Redirects XDG_DESKTOP_DIR, which belongs to the whole process, to a new folder and undoes that
 * on destruction.
 */
#include "ScratchDesktop.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vqk::testing
{

ScratchDesktop::ScratchDesktop()
    : folder (juce::File::createTempFile ("desktop"))
{
    // Copied into a string, since setenv may invalidate the pointer; no value means the variable
    // was unset.
    if (const auto* old = std::getenv ("XDG_DESKTOP_DIR"))
        savedValue = old;

    if (! folder.createDirectory().wasOk())
        ADD_FAILURE() << "could not make the desktop folder " << folder.getFullPathName();

    setenv ("XDG_DESKTOP_DIR", folder.getFullPathName().toRawUTF8(), 1);
}

ScratchDesktop::~ScratchDesktop()
{
    if (savedValue.has_value())
        setenv ("XDG_DESKTOP_DIR", savedValue->c_str(), 1);
    else
        unsetenv ("XDG_DESKTOP_DIR");

    folder.deleteRecursively();
}

} // namespace vqk::testing
