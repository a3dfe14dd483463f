#pragma once

#include <mpv/client.h>
#include <mpv/render_gl.h>

// The libmpv functions the player uses, from the library opened the first time a player is made
// rather than linked into the program: libmpv brings some two hundred libraries (FFmpeg, codecs,
// audio outputs) whose loading and binding would otherwise come before every start's first frame,
// video or not.
struct MpvLibrary
{
    decltype(&::mpv_create) create;
    decltype(&::mpv_set_option_string) setOptionString;
    decltype(&::mpv_initialize) initialize;
    decltype(&::mpv_terminate_destroy) terminateDestroy;
    decltype(&::mpv_observe_property) observeProperty;
    decltype(&::mpv_request_log_messages) requestLogMessages;
    decltype(&::mpv_set_wakeup_callback) setWakeupCallback;
    decltype(&::mpv_wait_event) waitEvent;
    decltype(&::mpv_error_string) errorString;
    decltype(&::mpv_command_async) commandAsync;
    decltype(&::mpv_command_node_async) commandNodeAsync;
    decltype(&::mpv_set_property_async) setPropertyAsync;
    decltype(&::mpv_render_context_create) renderContextCreate;
    decltype(&::mpv_render_context_set_update_callback) renderContextSetUpdateCallback;
    decltype(&::mpv_render_context_update) renderContextUpdate;
    decltype(&::mpv_render_context_render) renderContextRender;
    decltype(&::mpv_render_context_free) renderContextFree;

    // The library, opened on the first call from any thread and kept to the end: nullptr when it
    // cannot be opened, lacks one of the functions or speaks another client API than the one this
    // program was built for (said once, on the console).
    [[nodiscard]] static const MpvLibrary *get();
};
