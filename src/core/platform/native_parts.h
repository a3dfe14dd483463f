#pragma once

#include <QString>

// The platform parts the application relies on, checked once before any screen: documents
// folder, preference store, image cache folder and session bus (screen wake lock, keychain). A part
// that fails is reported with one line and start-up goes on without it. The video library is
// checked when the first player opens it (MpvLibrary), the web engine when the payment page loads.
namespace NativeParts {

// Before the application object: Qt Quick draws through OpenGL, which libmpv draws with.
void prepareGraphics();

// The OpenGL context every window's context shares its resources with, which the web engine needs
// when the payment page loads it. Making it loads the graphics driver, which takes a while:
// `startSharedGraphics`, right after the application object, makes it on a thread of its own
// while the first screens load; `finishSharedGraphics`, before the first window shows, waits for
// it and makes it the shared one. It goes with the application object.
void startSharedGraphics();
void finishSharedGraphics();

void registerAll();

// The one console line of a part that is not there.
void report(const QString &part, const QString &reason);

} // namespace NativeParts
