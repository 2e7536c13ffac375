#pragma once

// Ctrl+C (SIGINT) and SIGTERM: the first one only sets a flag that the commands look at
// between statements and rows, so they stop cleanly; a second one ends the process at once.
namespace CliInterrupt {

void install();
bool requested();

} // namespace CliInterrupt
