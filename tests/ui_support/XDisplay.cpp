/*
 * Opens the default display only to learn whether it answers, then replaces Xlib's error handler
 * for the whole process.
 */
#include "XDisplay.h"

#include <X11/Xlib.h>

namespace vqk::testing
{
namespace
{
    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }
}

bool prepareDisplayForHostedEditors()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    XCloseDisplay (display);
    XSetErrorHandler (ignoreXError);
    return true;
}

} // namespace vqk::testing
