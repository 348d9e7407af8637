// The events by which a user could start something in a window.
#pragma once

#include <QEvent>

// Clicks, keys, the wheel, touches, drops and input methods; paint, hover and close
// events are not.
bool IsUserInput(QEvent::Type type);
