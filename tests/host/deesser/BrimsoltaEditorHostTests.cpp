// Opens the editor of the built Brimsolta bundles in a window, as a host would.

#include "BrimsoltaBundles.h"
#include "HostedEditorWindow.h"

#include <gtest/gtest.h>

namespace
{
    using namespace brimsolta_bundles;

    // Looks for a display before each test; a skip in SetUp keeps the test body from running, so
    // no bundle is loaded without one.
    class BrimsoltaHostedEditor  : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! vqk::testing::prepareDisplayForHostedEditors())
                GTEST_SKIP() << "no X display: run under xvfb-run";
        }
    };
}

TEST_F (BrimsoltaHostedEditor, Vst3OpensAndClosesItsEditor)
{
    auto instance = load (Format::vst3);
    ASSERT_NE (instance, nullptr);
    // Two openings, so that the second one meets whatever the first left behind in the instance.
    vqk::testing::expectEditorOpensAndCloses (*instance, { 350, 410 }, 2);
}

TEST_F (BrimsoltaHostedEditor, Lv2OpensAndClosesItsEditor)
{
    auto instance = load (Format::lv2);
    ASSERT_NE (instance, nullptr);
    // The same size is expected as through VST 3.
    vqk::testing::expectEditorOpensAndCloses (*instance, { 350, 410 }, 2);
}
