#pragma once

// The platform parts the application relies on, checked once before any screen: documents
// folder, preference store, image cache folder, session bus (screen wake lock, keychain) and the
// video library. A part that fails is reported with one line and start-up goes on without it.
namespace NativeParts {

void registerAll();

// libmpv is loaded and speaks the client API this build was made against.
bool initialiseVideoLibrary();

} // namespace NativeParts
