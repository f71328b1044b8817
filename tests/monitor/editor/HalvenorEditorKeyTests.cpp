#include "EditorTestSupport.h"

#include "ScreenshotKeyCases.h"

using namespace vqk::testing;

// The host's window offers a key to the focused component before its parents: a text box
// that is being edited must not type Alt+S as an "s" (Return would then set the gain to
// 0 dB), and the editor must still save its pictures, also from inside the HRTF manager.
TEST_F (TarveluneEditorTest, AltSSavesThePicturesWhereverTheFocusIsAndTypesNothing)
{
    auto& e = makeEditor();
    KeysThroughPeer window (e);

    const auto inTheOpenManager = [&]
    {
        e.buttonClicked (&Access::hrtfButton (e));
        window.focus (Access::hrtfList (manager()));
    };

    expectAltSSavesWhereverTheFocusIs (window, Access::gainSlider (e),
                                       { { "the method box", [&] { window.focus (Access::methodBox (e)); } },
                                         { "the HRTF manager's list", inTheOpenManager } });
}
