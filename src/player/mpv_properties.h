#pragma once

// The libmpv names the player uses, in one place.
namespace MpvProperty {

inline constexpr const char *timePos = "time-pos";
inline constexpr const char *duration = "duration";
inline constexpr const char *cacheTime = "demuxer-cache-time";
inline constexpr const char *cacheSpeed = "cache-speed";
inline constexpr const char *pause = "pause";
inline constexpr const char *eofReached = "eof-reached";
inline constexpr const char *pausedForCache = "paused-for-cache";
inline constexpr const char *volume = "volume";
inline constexpr const char *mute = "mute";

} // namespace MpvProperty

namespace MpvOption {

// Film addresses come from the service: nothing from disk or from a script may take part in
// playing them.
inline constexpr const char *config = "config";
inline constexpr const char *loadScripts = "load-scripts";
inline constexpr const char *ytdl = "ytdl";
inline constexpr const char *inputDefaultBindings = "input-default-bindings";
inline constexpr const char *inputVoKeyboard = "input-vo-keyboard";
inline constexpr const char *osc = "osc";
// Video goes through the render API into our own Qt Quick item.
inline constexpr const char *vo = "vo";
// A film that reaches its end stays on its last picture, with its position at the end.
inline constexpr const char *keepOpen = "keep-open";
inline constexpr const char *audioClientName = "audio-client-name";

} // namespace MpvOption
