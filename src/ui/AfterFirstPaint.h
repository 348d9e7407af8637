// Start-up work that the window's first paint need not wait for.
#pragma once

#include <functional>

class QWidget;

// Runs work once, on the GUI thread: after the window's first paint, once the events
// queued by then are handled; or, should input come first, before the window takes it.
// Nothing runs if the window goes first.
void AfterFirstPaint(QWidget& window, std::function<void()> work);
