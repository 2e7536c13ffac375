#pragma once

#include <functional>

class TAppMain;

// The whole run of the desktop program: application, settings, splash, window, the start-up
// notices and the way a terminate signal ends it. `shown` runs once the window is shown, before
// the event loop (a test drives the real program through it).
int runProgram(int& argc, char** argv, const std::function<void(TAppMain&)>& shown = {});
