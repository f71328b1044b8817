/*
 * Turns the path of a SOFA file into a set name and the name into the folder and file paths of its
 * stored filters. filterSetFile checks order and rate, then relies on filterSetFolder, which lets
 * only names accepted by isValidSetName through. An empty juce::File means refusal, so callers
 * must test for it before use.
 */
#include "FilterSetNaming.h"

#include <algorithm>

namespace vqk::hrtf
{
namespace
{
    bool isFolderSeparator (juce::juce_wchar c) noexcept
    {
       #if JUCE_WINDOWS
        return c == '/' || c == '\\';
       #else
        // Elsewhere a backslash is an ordinary character of a file name.
        return c == '/';
       #endif
    }
}

bool isSupportedSampleRate (int sampleRateHz) noexcept
{
    return std::find (supportedSampleRates.begin(), supportedSampleRates.end(), sampleRateHz)
             != supportedSampleRates.end();
}

juce::String setNameFromPath (const juce::String& path)
{
    int nameStart = 0;

    for (int i = path.length(); --i >= 0;)
    {
        if (isFolderSeparator (path[i]))
        {
            nameStart = i + 1;
            break;
        }
    }

    // A path that ends in a separator leaves an empty name here, which isValidSetName refuses.
    // "/sets/a.b.sofa" gives "a.b", as only the last extension is cut.
    const auto fileName = path.substring (nameStart);
    const auto lastPeriod = fileName.lastIndexOfChar ('.');

    // A period at the very start is part of the name, not an extension.
    return lastPeriod > 0 ? fileName.substring (0, lastPeriod) : fileName;
}

bool isValidSetName (const juce::String& name)
{
    // "." and ".." would address the sets' folder itself or its parent.
    if (name.isEmpty() || name == "." || name == ".." || name.startsWithChar ('~'))
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        // Both separators are refused on every platform, unlike in isFolderSeparator.
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return false;

       #if JUCE_WINDOWS
        if (c == ':')
            return false;
       #endif
    }

   #if JUCE_WINDOWS
    // Windows drops periods and spaces at the end of a name, so two different set names could
    // reach one folder.
    if (name.endsWithChar ('.') || name.endsWithChar (' '))
        return false;

    // Device names address no folder at all, with or without an extension.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

    // "con.x" has the stem CON and is refused; "COMET" passes because its length is not 4.
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL"
        || ((stem.startsWith ("COM") || stem.startsWith ("LPT")) && stem.length() == 4
            && stem.getLastCharacter() >= '0' && stem.getLastCharacter() <= '9'))
        return false;
   #endif

    return true;
}

juce::String filterSetFileName (const juce::String& setName, int order, int sampleRateHz)
{
    // Set "room", order 3 and rate 48000 give "room_3_48000.wav".
    return setName + "_" + juce::String (order) + "_" + juce::String (sampleRateHz) + ".wav";
}

juce::String builtInFilterSetFileName (int order, int sampleRateHz)
{
    return filterSetFileName ("builtin", order, sampleRateHz);
}

juce::File filterSetFolder (const juce::File& hrtfsFolder, const juce::String& setName)
{
    if (! isValidSetName (setName) || hrtfsFolder == juce::File()
        || ! juce::File::isAbsolutePath (hrtfsFolder.getFullPathName()))
        return {};

    return hrtfsFolder.getChildFile (setName);
}

juce::File filterSetFile (const juce::File& hrtfsFolder, const juce::String& setName,
                          int order, int sampleRateHz)
{
    if (order < minFilterSetOrder || order > maxFilterSetOrder || ! isSupportedSampleRate (sampleRateHz))
        return {};

    const auto folder = filterSetFolder (hrtfsFolder, setName);

    if (folder == juce::File())
        return {};

    return folder.getChildFile (filterSetFileName (setName, order, sampleRateHz));
}
}
