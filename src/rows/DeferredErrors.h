#pragma once

#include <functional>

class QObject;

// Runs the work of a button, action or view callback. An exception it raises is raised again
// from a queued call on context instead, so it reaches the application's top-level handler
// (QApplication::notify) without unwinding through the toolkit's own frames, which are not
// built to be unwound.
void runDeferringErrors(QObject* context, const std::function<void()>& work);
