#pragma once

#include <QString>

// Desktop notifications, through the desktop's notification service on the session bus. Without
// a session bus, or without that service, nothing is shown and nothing is said: the viewer
// learns the same from the screens.
namespace DesktopNotifier {

// Shows `summary` as a notification of ZELVANO; not awaited, and no answer is read.
void notify(const QString &summary);

} // namespace DesktopNotifier
