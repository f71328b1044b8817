#pragma once

/** What tells the two plug-ins apart in the shared UI code: the product title (the footer's
    title and the screenshot files' prefix) and the version text in the footer.

    The kit only declares them. Each deliverable defines both exactly once, in its editor
    library, for example:

        namespace vqk::ui
        {
            const char* const productTitle = "Tarvelune";
            const char* const productVersion = "1.5.3";
        }

    A program that links the kit without defining them fails to link; one that links both
    editor libraries gets a duplicate-symbol error.
*/
namespace vqk::ui
{
    extern const char* const productTitle;
    extern const char* const productVersion;
}
