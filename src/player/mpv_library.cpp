/*
 * Loads libmpv at run time and fills the table of functions the player calls through. open()
 * checks the library's API version before resolving the rest, and yields either a full table or
 * none with a reason. get() runs it once and shares the result.
 */
#include "mpv_library.h"

#include "native_parts.h"

#include <QLibrary>

#include <optional>

namespace {

constexpr unsigned long apiMajor(unsigned long version)
{
    // The major version sits above the low 16 bits: 2.3 is 131075, and shifting gives 2.
    return version >> 16;
}

// libmpv's file name carries its client API's major version: libmpv.so.2 for API 2.x.
std::optional<MpvLibrary> open(QString &failure)
{
    static QLibrary library(QStringLiteral("mpv"), int(apiMajor(MPV_CLIENT_API_VERSION)));
    if (!library.load()) {
        failure = library.errorString();
        return std::nullopt;
    }
    bool complete = true;
    const auto find = [&](auto &function, const char *name) {
        // Casts to the type of the pointer being filled. A missing function does not stop the
        // search, so the reason reported names the last one missing.
        function
            = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
        if (!function) {
            failure = QStringLiteral("no function %1").arg(QLatin1String(name));
            complete = false;
        }
    };
    decltype(&::mpv_client_api_version) clientApiVersion = nullptr;
    find(clientApiVersion, "mpv_client_api_version");
    if (!complete)
        return std::nullopt;
    // Only the major versions must agree; a library with another minor version passes if it has
    // every function below.
    if (const unsigned long version = clientApiVersion();
        apiMajor(version) != apiMajor(MPV_CLIENT_API_VERSION)) {
        failure = QStringLiteral("client API %1 does not match %2")
                      .arg(apiMajor(version))
                      .arg(apiMajor(MPV_CLIENT_API_VERSION));
        return std::nullopt;
    }
    MpvLibrary api {};
    find(api.create, "mpv_create");
    find(api.setOptionString, "mpv_set_option_string");
    find(api.initialize, "mpv_initialize");
    find(api.terminateDestroy, "mpv_terminate_destroy");
    find(api.observeProperty, "mpv_observe_property");
    find(api.requestLogMessages, "mpv_request_log_messages");
    find(api.setWakeupCallback, "mpv_set_wakeup_callback");
    find(api.waitEvent, "mpv_wait_event");
    find(api.errorString, "mpv_error_string");
    find(api.commandAsync, "mpv_command_async");
    find(api.commandNodeAsync, "mpv_command_node_async");
    find(api.setPropertyAsync, "mpv_set_property_async");
    find(api.renderContextCreate, "mpv_render_context_create");
    find(api.renderContextSetUpdateCallback, "mpv_render_context_set_update_callback");
    find(api.renderContextUpdate, "mpv_render_context_update");
    find(api.renderContextRender, "mpv_render_context_render");
    find(api.renderContextFree, "mpv_render_context_free");
    if (!complete)
        return std::nullopt;
    return api;
}

} // namespace

const MpvLibrary *MpvLibrary::get()
{
    // Static initialisation runs once even with concurrent callers. A failure is kept as well, so
    // installing the library later takes effect only after a restart.
    static const std::optional<MpvLibrary> api = [] {
        QString failure;
        std::optional<MpvLibrary> opened = open(failure);
        if (!opened)
            NativeParts::report(QStringLiteral("libmpv"), failure);
        return opened;
    }();
    return api ? &*api : nullptr;
}
