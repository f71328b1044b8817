/*
 * Turns one valid state block into a list of named damaged ones, and checks a parameter tree for
 * values that left their range. makeCases first damages the block as bytes, by cutting it, giving
 * it false headers and flipping bits, then parses it and hands the XML to addXmlCases, which
 * changes one copy per case and packs it again. One random generator runs through all of this, so
 * the order of the draws is part of what a seed reproduces.
 */
#include "StateFuzzCases.h"

namespace stateFuzz
{
namespace
{
    using Xml = juce::XmlElement;

    juce::MemoryBlock toBlock (const Xml& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    /** The magic, a length field and whatever follows, as the framework would read them. */
    juce::MemoryBlock withHeader (juce::uint32 length, const void* payload, size_t payloadSize)
    {
        // The length is written as given and not compared with payloadSize, so a case can make the
        // two disagree.
        juce::MemoryOutputStream out;
        // The text is read as a little-endian number and writeInt stores it little-endian, so the
        // bytes come out in the order V, C, 2, !.
        out.writeInt ((int) juce::ByteOrder::littleEndianInt ("VC2!"));
        out.writeInt ((int) length);
        out.write (payload, payloadSize);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock randomBytes (juce::Random& random, size_t size)
    {
        juce::MemoryBlock block (size);

        for (size_t i = 0; i < size; ++i)
            block[i] = (char) random.nextInt (256);

        return block;
    }

    /** Every child element that carries an "id", the parameters of the tree state. */
    juce::Array<Xml*> parameterElements (Xml& root)
    {
        juce::Array<Xml*> result;

        for (auto* child : root.getChildIterator())
            if (child->hasAttribute ("id"))
                result.add (child);

        return result;
    }

    void addXmlCases (std::vector<Case>& cases, const Xml& valid, juce::Random& random)
    {
        // Runs the change at once on a fresh copy of the valid XML, so cases do not build on each
        // other and the lambdas may capture locals by reference.
        auto mutated = [&] (const juce::String& what, const std::function<void (Xml&)>& change)
        {
            Xml copy (valid);
            change (copy);
            cases.push_back ({ what, toBlock (copy) });
        };

        mutated ("foreign root tag", [] (Xml& root) { root.setTagName ("SomeOtherPlugin"); });
        mutated ("root tag in other letter case", [] (Xml& root) { root.setTagName (root.getTagName().toLowerCase()); });
        mutated ("root without children", [] (Xml& root) { root.deleteAllChildElements(); });

        for (const auto& value : hostileValues())
        {
            mutated ("every value \"" + value + "\"", [&] (Xml& root)
            {
                for (auto* parameter : parameterElements (root))
                    parameter->setAttribute ("value", value);
            });

            mutated ("one value \"" + value + "\"", [&] (Xml& root)
            {
                const auto parameters = parameterElements (root);

                // nextInt needs a limit above zero, so XML without parameters is packed unchanged.
                if (! parameters.isEmpty())
                    parameters[random.nextInt (parameters.size())]->setAttribute ("value", value);
            });
        }

        mutated ("values missing", [] (Xml& root)
        {
            for (auto* parameter : parameterElements (root))
                parameter->removeAttribute ("value");
        });

        mutated ("ids missing", [] (Xml& root)
        {
            for (auto* parameter : parameterElements (root))
                parameter->removeAttribute ("id");
        });

        mutated ("unknown ids", [] (Xml& root)
        {
            for (auto* parameter : parameterElements (root))
                parameter->setAttribute ("id", parameter->getStringAttribute ("id") + "X");
        });

        mutated ("every parameter twice, the second hostile", [] (Xml& root)
        {
            // The loop runs over an array collected beforehand, so the twins appended to the root
            // are not visited and doubled in turn.
            for (auto* parameter : parameterElements (root))
            {
                auto* twin = new Xml (*parameter);
                twin->setAttribute ("value", "nan");
                // The root takes ownership of the twin and deletes it with the copy.
                root.addChildElement (twin);
            }
        });

        mutated ("nested elements", [] (Xml& root)
        {
            for (auto* parameter : parameterElements (root))
                parameter->createNewChildElement (root.getTagName())->createNewChildElement ("PARAM")->setAttribute ("value", "inf");
        });

        mutated ("over-long value text", [] (Xml& root)
        {
            for (auto* parameter : parameterElements (root))
                parameter->setAttribute ("value", juce::String::repeatedString ("9", 100000));
        });

        mutated ("text instead of elements", [] (Xml& root)
        {
            root.deleteAllChildElements();
            root.addTextElement ("1.0 nan inf");
        });
    }
}

const juce::StringArray& hostileValues()
{
    // 1e999 overflows even a double, while 3.5e38 fits a double but lies just past the largest
    // float, about 3.4e38. 1e-320 is subnormal as a double and becomes zero as a float.
    static const juce::StringArray values { "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e999", "-1e999",
                                            "1e38", "-1e38", "3.5e38", "1e300", "-1e300", "1e-320", "-0",
                                            "", " ", "abc", "0x10", "12abc", "1,5", "true" };
    return values;
}

juce::MemoryBlock withValue (const juce::MemoryBlock& validState, const juce::String& id, const juce::String& value)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (validState.getData(), (int) validState.getSize());

    if (xml == nullptr)
        return {};

    for (auto* parameter : parameterElements (*xml))
    {
        // The first match ends the search, so a later child with the same id keeps its value.
        if (parameter->getStringAttribute ("id") == id)
        {
            parameter->setAttribute ("value", value);
            return toBlock (*xml);
        }
    }

    return {};
}

juce::String parametersOutOfRange (juce::AudioProcessorValueTreeState& parameters)
{
    for (auto* parameter : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        // Parameters of other types have no range to check against and are skipped.
        if (ranged == nullptr)
            continue;

        const auto normalised = parameter->getValue();
        const auto value = ranged->convertFrom0to1 (normalised);
        const auto raw = parameters.getRawParameterValue (ranged->getParameterID())->load();
        const auto& range = ranged->getNormalisableRange();

        // The comparisons are negated as a whole because NaN fails each of them. Written as "below
        // start or above end", the test would let NaN pass.
        if (! (normalised >= 0.0f && normalised <= 1.0f) || ! (raw >= range.start && raw <= range.end)
            || ! (value >= range.start && value <= range.end))
            return ranged->getParameterID() + " is " + juce::String (raw) + " (" + juce::String (normalised) + ")";
    }

    return {};
}

std::vector<Case> makeCases (const juce::MemoryBlock& validState, juce::int64 seed, int numRandom)
{
    // Adding or removing a draw anywhere below changes the later random cases of every seed.
    juce::Random random (seed);
    std::vector<Case> cases;
    const auto size = validState.getSize();

    cases.push_back ({ "empty block", {} });

    // For 100 bytes this gives 1, 4, 7, 8, 9, 50, 98 and 99. With an empty block size - 1 and size
    // - 2 wrap round to huge numbers, which the comparison below rejects along with the rest.
    for (const size_t length : { (size_t) 1, (size_t) 4, (size_t) 7, (size_t) 8, (size_t) 9, size / 2, size - 2, size - 1 })
        if (length < size)
            cases.push_back ({ "truncated to " + juce::String ((int) length) + " bytes",
                               juce::MemoryBlock (validState.getData(), length) });

    const char text[] = "<JunkState/>";
    // sizeof counts the terminating zero, so the payload is 13 bytes: 12 characters and the zero.
    cases.push_back ({ "length zero", withHeader (0, text, sizeof (text)) });
    cases.push_back ({ "length beyond the block", withHeader ((juce::uint32) size * 4, validState.begin() + 8, size - 8) });
    cases.push_back ({ "huge length", withHeader (0x7fffffffu, text, sizeof (text)) });
    // As a signed 32-bit number this length is -16, whereas the one above is the largest positive
    // value.
    cases.push_back ({ "length with the top bit set", withHeader (0xfffffff0u, text, sizeof (text)) });
    // Only the first 13 bytes of the literal are written, to match the stated length, so this
    // payload has no closing zero.
    cases.push_back ({ "not XML", withHeader ((juce::uint32) sizeof (text), "not <xml at all", sizeof (text)) });

    for (int i = 0; i < numRandom; ++i)
    {
        // The upper end of the range is excluded: 1 to 4095 bytes here, 1 to 511 for the payload
        // below.
        auto garbage = randomBytes (random, (size_t) random.nextInt ({ 1, 4096 }));
        cases.push_back ({ "garbage " + juce::String (i), garbage });

        const auto payload = randomBytes (random, (size_t) random.nextInt ({ 1, 512 }));
        cases.push_back ({ "garbage after the magic " + juce::String (i),
                           withHeader ((juce::uint32) payload.getSize(), payload.getData(), payload.getSize()) });

        if (size > 0)
        {
            auto flipped = validState;

            // Flips one to eight bits; a count of 3 runs the body with flips at 2, 1 and 0.
            for (int flips = random.nextInt ({ 1, 9 }); --flips >= 0;)
                flipped[(size_t) random.nextInt ((int) size)] ^= (char) (1 << random.nextInt (8));

            cases.push_back ({ "flipped bits " + juce::String (i), flipped });
        }
    }

    // A block that does not parse gives null, and the list then holds the byte-level cases alone.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (validState.getData(), (int) size))
        addXmlCases (cases, *xml, random);

    return cases;
}
}
