// Writes the ten UHJ phase filters (a reference and a quadrature filter for each supported
// sample rate) as mono 32-bit float WAV files of 257 taps.
//
// Reference: a pure delay of 128 samples. Quadrature: the 257-point circular Hilbert
// transform of a unit impulse, centred on tap 128, with a cosine taper over the outer
// 32 taps at each end.
//
// Usage: vqk_uhj_fir_generator <output folder>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{
constexpr int numTaps = 257;
constexpr int centre = 128;

std::vector<float> quadratureTaps()
{
    const double pi = 3.14159265358979323846;
    std::vector<float> taps ((size_t) numTaps, 0.0f);

    for (int n = 0; n < numTaps; ++n)
    {
        const int m = n - centre;
        double h = 0.0;

        for (int j = 1; j <= 128; ++j)
            h += std::sin (2.0 * pi * j * m / 257.0);

        h *= 2.0 / 257.0;

        const int a = std::abs (m);
        const double w = a <= 96 ? 1.0 : 0.5 * (1.0 + std::cos (pi * (a - 96) / 32.0));
        taps[(size_t) n] = (float) (w * h);
    }

    return taps;
}

void put32 (std::vector<unsigned char>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((unsigned char) ((v >> (8 * i)) & 0xff));
}

void put16 (std::vector<unsigned char>& out, uint16_t v)
{
    out.push_back ((unsigned char) (v & 0xff));
    out.push_back ((unsigned char) (v >> 8));
}

void putTag (std::vector<unsigned char>& out, const char* tag)
{
    out.insert (out.end(), tag, tag + 4);
}

void putFloat (std::vector<unsigned char>& out, float f)
{
    uint32_t v;
    static_assert (sizeof (v) == sizeof (f));
    std::memcpy (&v, &f, sizeof (v));
    put32 (out, v);
}

std::vector<unsigned char> makeWav (const std::vector<float>& taps, uint32_t rate, uint32_t timeStamp)
{
    int peakFrame = 0;

    for (int i = 1; i < numTaps; ++i)
        if (std::fabs (taps[(size_t) i]) > std::fabs (taps[(size_t) peakFrame]))
            peakFrame = i;

    std::vector<unsigned char> out;
    putTag (out, "RIFF");
    put32 (out, 1100);
    putTag (out, "WAVE");
    putTag (out, "fmt ");
    put32 (out, 16);
    put16 (out, 3);
    put16 (out, 1);
    put32 (out, rate);
    put32 (out, rate * 4);
    put16 (out, 4);
    put16 (out, 32);
    putTag (out, "fact");
    put32 (out, 4);
    put32 (out, numTaps);
    putTag (out, "PEAK");
    put32 (out, 16);
    put32 (out, 1);
    put32 (out, timeStamp);
    putFloat (out, std::fabs (taps[(size_t) peakFrame]));
    put32 (out, (uint32_t) peakFrame);
    putTag (out, "data");
    put32 (out, numTaps * 4);

    for (auto t : taps)
        putFloat (out, t);

    return out;
}
} // namespace


int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: vqk_uhj_fir_generator <output folder>\n";
        return 2;
    }

    // A fixed stamp keeps the build reproducible unless the build asks for another.
    uint32_t stamp = 0;

    if (const char* epoch = std::getenv ("SOURCE_DATE_EPOCH"))
        stamp = (uint32_t) std::strtoul (epoch, nullptr, 10);

    std::vector<float> reference ((size_t) numTaps, 0.0f);
    reference[centre] = 1.0f;
    const auto quadrature = quadratureTaps();

    for (uint32_t rate : { 44100u, 48000u, 88200u, 96000u, 192000u })
    {
        for (int kind = 0; kind < 2; ++kind)
        {
            const auto name = std::string (argv[1]) + (kind == 0 ? "/uhj_reference_" : "/uhj_quadrature_")
                            + std::to_string (rate) + ".wav";
            const auto bytes = makeWav (kind == 0 ? reference : quadrature, rate, stamp);
            std::ofstream file (name, std::ios::binary | std::ios::trunc);
            file.write ((const char*) bytes.data(), (std::streamsize) bytes.size());

            if (! file.good() || bytes.size() != 1108)
            {
                std::cerr << "vqk_uhj_fir_generator: cannot write " << name << "\n";
                return 1;
            }
        }
    }

    return 0;
}
