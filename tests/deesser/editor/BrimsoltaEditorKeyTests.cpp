#include "EditorFixture.h"

#include "ScreenshotKeyCases.h"

using namespace vqk::testing;

// The host's window offers a key to the focused component before its parents: a text box
// that is being edited must not type Alt+S as an "s" (Return would then set the parameter to
// 0), and the editor must still save its pictures.
TEST_F (BrimsoltaEditorTest, AltSSavesThePicturesWhereverTheFocusIsAndTypesNothing)
{
    KeysThroughPeer window (*editor);

    expectAltSSavesWhereverTheFocusIs (window, editor->thresholdSlider,
                                       { { "the Monitor switch", [&] { window.focus (editor->monitorButton); } } });
}
