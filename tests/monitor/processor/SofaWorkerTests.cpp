/*
 * Drives the background conversion of SOFA files through the processor's public calls and checks
 * every way it can end: success, a missing file, an exception, and destruction of the processor in
 * the middle. A test calls requestConversion, polls until loaderDone, and then takes the result
 * with collectConversionResult, which also makes room for the next request. TemporaryAppData is
 * created before the processor in each test, so it is destroyed after it and the worker never
 * outlives the folder it writes to. Tests that convert a real set are skipped when its file is not
 * installed.
 */
#include <gtest/gtest.h>

#include "ProcessorTestHelpers.h"
#include "TemporaryAppData.h"

#include "ConversionResult.h"

#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>

using vqk::platform::HostKind;

namespace
{
const juce::File kemar ("/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa");

// Done means finished, not successful: a failed conversion ends the wait too, so callers check the
// result separately.
bool waitUntilDone (const HalvenorAudioProcessor& p, int seconds)
{
    return waitUntil ([&p] { return p.loaderDone(); }, std::chrono::seconds (seconds));
}
} // namespace

TEST (SofaWorker, AFileThatCannotBeLoadedEndsWithAFailure)
{
    TemporaryAppData appData;
    HalvenorAudioProcessor p (rulesFor (HostKind::other));

    // An empty path is refused at once and leaves all three state flags down, so there is no
    // result to wait for.
    EXPECT_FALSE (p.requestConversion ({}));
    EXPECT_TRUE (p.loadRequested() == false && p.loaderBusy() == false && p.loaderDone() == false);

    const auto missing = appData.root.getChildFile ("missing.sofa").getFullPathName();
    // A missing file is still accepted as a request; the failure shows only in the worker's
    // result.
    ASSERT_TRUE (p.requestConversion (missing));
    ASSERT_TRUE (waitUntilDone (p, 10));
    EXPECT_FALSE (p.loaderBusy());
    EXPECT_EQ (p.loadResult.load(), -1);
    // The path is kept in the saved state although the load failed.
    EXPECT_EQ (savedAttribute (p, "customHRTFPath"), missing);
    EXPECT_EQ (p.getSofaPath(), missing);

    // Collecting returns the result and clears loaderDone. A further call also gives -1, so the
    // value alone does not tell a failed load from an empty slot; loaderDone does, if read
    // beforehand.
    EXPECT_EQ (p.collectConversionResult(), -1);
    EXPECT_FALSE (p.loaderDone());
    EXPECT_EQ (p.collectConversionResult(), -1) << "nothing left to collect";
    EXPECT_FALSE (appData.hrtfs().getChildFile ("missing").exists());
}

TEST (SofaWorker, ConvertsASofaFileIntoASetThatLoadsByName)
{
    if (! kemar.existsAsFile())
        GTEST_SKIP() << "Debian's libmysofa data are not installed";

    TemporaryAppData appData;
    HalvenorAudioProcessor p (rulesFor (HostKind::other));
    ASSERT_TRUE (p.requestConversion (kemar.getFullPathName()));
    EXPECT_FALSE (p.requestConversion (kemar.getFullPathName())) << "a second request waits for the first";

    ASSERT_TRUE (waitUntilDone (p, 120));
    EXPECT_EQ (p.collectConversionResult(), 0);

    const auto folder = appData.hrtfs().getChildFile ("MIT_KEMAR_normal_pinna");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.wav"), 50);

    setParameter (p, "method", 3.0f);
    p.setRateAndBufferSizeDetails (48000.0, 256);
    // The set is named after the SOFA file without its extension. It is chosen before
    // prepareToPlay and has to be in place when that returns, since the check and the single block
    // below do not wait for a loader.
    p.loadHrtfSet ("MIT_KEMAR_normal_pinna");
    p.prepareToPlay (48000.0, 256);
    EXPECT_TRUE (p.hrtfLoadedFromFile());

    const auto out = runBlock (p, 256, [] (int ch, int i) { return ch == 0 && i == 0 ? 1.0f : 0.0f; });
    EXPECT_GT (out.getMagnitude (0, 0, 256), 0.01f);

    // A new request is served once the result is collected.
    EXPECT_TRUE (p.requestConversion (appData.root.getChildFile ("other.sofa").getFullPathName()));
    // Nothing created other.sofa, so this request ends quickly; what matters is that it was
    // accepted and finished.
    ASSERT_TRUE (waitUntilDone (p, 10));
}

TEST (SofaWorker, DestroyingTheProcessorDuringAConversionReturnsPromptly)
{
    if (! kemar.existsAsFile())
        GTEST_SKIP() << "Debian's libmysofa data are not installed";

    TemporaryAppData appData;

    // At moments that fall into the load, the design of the filters and the writing of the
    // files. The bound is far above what stopping takes: only a wait for the end of the
    // whole conversion, or a hang, breaks it.
    for (const int delayMs : { 0, 30, 300, 1000, 2000 })
    {
        auto p = std::make_unique<HalvenorAudioProcessor> (rulesFor (HostKind::other));
        ASSERT_TRUE (p->requestConversion (kemar.getFullPathName()));

        // Waits until the worker has picked up the request. Otherwise a delay of 0 could destroy
        // the processor before any conversion had begun. Testing loaderDone as well keeps the loop
        // from hanging if the work ends between two polls.
        while (! p->loaderBusy() && ! p->loaderDone())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        std::this_thread::sleep_for (std::chrono::milliseconds (delayMs));
        // Has to be read before the processor is gone.
        const auto wasConverting = p->loaderBusy();
        const auto start = std::chrono::steady_clock::now();
        // Runs the destructor on this thread; its duration is what the test measures.
        p = nullptr;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_LT (std::chrono::duration_cast<std::chrono::milliseconds> (elapsed).count(), 5000) << "after " << delayMs << " ms";

        // Only without a delay is the conversion sure to be still running. After a longer delay a
        // fast machine may have finished it, and the time limit holds either way.
        if (delayMs == 0)
        {
            EXPECT_TRUE (wasConverting);
        }
    }
}

TEST (SofaWorker, AConversionThatThrowsEndsWithAFailureAndTheNextRequestIsServed)
{
    TemporaryAppData appData;
    HalvenorAudioProcessor p (rulesFor (HostKind::other));
    const auto path = appData.root.getChildFile ("set.sofa").getFullPathName();

    struct Case
    {
        const char* what;
        std::function<void()> fail;
        int expected;
    };

    // std::bad_alloc is itself a std::exception, so the worker must tell it apart to report
    // setTooLarge. The thrown int derives from no exception class, and only a catch-all handler
    // keeps it from ending the program.
    const Case cases[] {
        { "memory ran out", [] { throw std::bad_alloc(); }, vqk::hrtf::setTooLarge },
        { "a standard exception", [] { throw std::runtime_error ("unreadable"); }, vqk::hrtf::setNotConvertible },
        { "anything else", [] { throw 42; }, vqk::hrtf::setNotConvertible },
    };

    for (const auto& c : cases)
    {
        // The return is never reached. Swapping the conversion here is allowed because the
        // previous result has been collected and no request runs.
        HalvenorProcessorTestAccess::replaceConversion (p, [&c] (auto&&...) -> int { c.fail(); return vqk::hrtf::conversionSucceeded; });
        ASSERT_TRUE (p.requestConversion (path)) << c.what;
        ASSERT_TRUE (waitUntilDone (p, 10)) << c.what;
        EXPECT_FALSE (p.loaderBusy()) << c.what;
        EXPECT_EQ (savedAttribute (p, "customHRTFPath"), path) << c.what;
        EXPECT_EQ (p.collectConversionResult(), c.expected) << c.what;

        // The worker lives on and takes the next request.
        int calls = 0;
        // The lambda refers to the local counter, which dies with this pass of the loop. No
        // request may run between here and the next replacement except the one below, which is
        // waited for.
        HalvenorProcessorTestAccess::replaceConversion (p, [&calls] (auto&&...) { ++calls; return (int) vqk::hrtf::conversionSucceeded; });
        ASSERT_TRUE (p.requestConversion (path)) << c.what;
        ASSERT_TRUE (waitUntilDone (p, 10)) << c.what;
        EXPECT_EQ (p.collectConversionResult(), vqk::hrtf::conversionSucceeded) << c.what;
        // Exactly one call shows that the failed request is not tried again along with the new
        // one.
        EXPECT_EQ (calls, 1) << c.what;
    }
}
