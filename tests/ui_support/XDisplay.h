#pragma once

namespace vqk::testing
{
    /** True when an X display is reachable; then also installs an X error handler that
        ignores errors. Xlib's own handler ends the process at the first error, and in a
        program that is not a framework application nobody installs another. The framework's
        windows cause a few: it asks a display without a window manager for the manager's
        atoms, and the two sides of the embedding of a plug-in's window query windows that
        the other has just destroyed while an editor closes. None of them concerns the editor. */
    bool prepareDisplayForHostedEditors();
}
