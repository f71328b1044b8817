#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** Names and places of the stored binaural filter sets: one WAV file per ambisonic order and
    sample rate in a folder per set under the `HRTFs` folder. Both the conversion that writes
    the files and the loader that reads them go through these functions, so that a name taken
    from a user's file or from a project can never address anything outside that folder.
*/
namespace vqk::hrtf
{
    /** The sample rates in Hz for which filter sets exist, in conversion order. */
    inline constexpr std::array<int, 5> supportedSampleRates { 44100, 48000, 88200, 96000, 192000 };

    inline constexpr int minFilterSetOrder = 1;
    inline constexpr int maxFilterSetOrder = 10;

    /** True for one of the supportedSampleRates. */
    bool isSupportedSampleRate (int sampleRateHz) noexcept;

    /** The set name of a SOFA file: its file name without folders and without the text from
        the last period on (unless that period starts the file name). Folders are separated by '/' (and on Windows also by '\\'). The
        result is not validated; pass it through isValidSetName before use. */
    juce::String setNameFromPath (const juce::String& path);

    /** False for any name that could leave or confuse the `HRTFs` folder: empty, "." or "..",
        a folder separator ('/' or '\\' on every platform), a leading '~' (which also keeps
        the conversion's working folders from being taken for sets) or a control character;
        on Windows also a drive colon, a trailing period or space (which Windows drops from
        folder names) or a device name such as "NUL" or "COM1". */
    bool isValidSetName (const juce::String& name);

    /** "set_order_rate.wav", e.g. "ear_3_48000.wav". */
    juce::String filterSetFileName (const juce::String& setName, int order, int sampleRateHz);

    /** Name of the embedded file of the built-in set for one order and rate, the key for
        builtInFilterSets::find: "builtin_order_rate.wav". */
    juce::String builtInFilterSetFileName (int order, int sampleRateHz);

    /** The folder of a set under hrtfsFolder; an invalid File when the name is not valid or
        hrtfsFolder is not an absolute path. */
    juce::File filterSetFolder (const juce::File& hrtfsFolder, const juce::String& setName);

    /** The file of one order and rate of a set; an invalid File when the name is not valid,
        the order is outside 1 to 10, the rate is not supported or hrtfsFolder is invalid. */
    juce::File filterSetFile (const juce::File& hrtfsFolder, const juce::String& setName,
                              int order, int sampleRateHz);
}
