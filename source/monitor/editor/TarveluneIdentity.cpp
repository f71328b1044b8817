/*
 * Supplies the title and version text as constants in vqk::ui.
 */
#include "ProductIdentity.h"

namespace vqk::ui
{
const char* const productTitle = "Tarvelune";
const char* const productVersion = "1.5.3";
}
