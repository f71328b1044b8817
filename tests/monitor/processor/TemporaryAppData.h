#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>
#include <string>

/** Points the application-data folder at a fresh temporary folder for one test. Its name is
    unique: tests run in parallel processes, and a name that is merely free when it is picked
    can be picked by two of them, the first to finish deleting the other's files. */
struct TemporaryAppData
{
    TemporaryAppData()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vqk-appdata-" + juce::Uuid().toString()))
    {
        root.createDirectory();
        const auto* old = std::getenv ("XDG_CONFIG_HOME");
        hadOld = old != nullptr;
        oldValue = hadOld ? old : "";
        setenv ("XDG_CONFIG_HOME", root.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryAppData()
    {
        if (hadOld)
            setenv ("XDG_CONFIG_HOME", oldValue.c_str(), 1);
        else
            unsetenv ("XDG_CONFIG_HOME");

        root.deleteRecursively();
    }

    juce::File hrtfs() const { return root.getChildFile ("Vqk/Jrqvelune/HRTFs"); }

    /** Writes set_order_rate.wav with channel c holding taps (c, i). */
    template <typename Taps>
    juce::File writeSet (const juce::String& name, int order, int rate, int channels, int length, Taps&& taps) const
    {
        const auto file = hrtfs().getChildFile (name).getChildFile (name + "_" + juce::String (order) + "_" + juce::String (rate) + ".wav");
        file.getParentDirectory().createDirectory();
        file.deleteFile();

        juce::AudioBuffer<float> buffer (channels, length);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                buffer.setSample (c, i, taps (c, i));

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate,
                                                                              juce::AudioChannelSet::discreteChannels (channels), 24, {}, 0));
        EXPECT_NE (writer, nullptr);

        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (buffer, 0, length);

        return file;
    }

    juce::File root;
    bool hadOld = false;
    std::string oldValue;
};
