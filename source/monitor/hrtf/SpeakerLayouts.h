#pragma once

#include <cstddef>

namespace vqk::hrtf
{
    /** One virtual loudspeaker: azimuth in degrees from the front towards the left,
        elevation in degrees upwards. */
    struct SpeakerDirection
    {
        double azimuthDegrees;
        double elevationDegrees;
    };

    /** The virtual loudspeakers of one ambisonic order, in decoding order. */
    struct SpeakerLayout
    {
        const SpeakerDirection* directions = nullptr;
        std::size_t numSpeakers = 0;
    };

    /** The decoding layout of an order from 1 to 10; an empty layout for any other order. */
    SpeakerLayout speakerLayout (int order) noexcept;
}
