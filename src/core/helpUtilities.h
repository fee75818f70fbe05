#pragma once

namespace quillet::helpUtilities {

// Called once at start-up. The program registers no help book and leaves the Help menu as the
// menu bar defines it, so there is nothing to do.
void helpUtilitiesInitialize();

}  // namespace quillet::helpUtilities
