/*
 * Defines the title and version texts as pointers that cannot be reseated.
 */
#include "ProductIdentity.h"

namespace vqk::ui
{
const char* const productTitle = "Brimsolta";
const char* const productVersion = "1.2.2";
}
