# Sourced by the run and test scripts: the environment Qt WebEngine and the tests need here.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  zelvano_runtime="/tmp/zelvano-runtime-$(id -u)"
  # Another user may have made that folder first, or put a link there: only a folder of our own
  # is used, and otherwise a new one that nobody could have guessed.
  if ! mkdir -m 0700 "$zelvano_runtime" 2>/dev/null \
    && { [ -L "$zelvano_runtime" ] || [ ! -d "$zelvano_runtime" ] \
      || [ "$(stat -c %u "$zelvano_runtime")" != "$(id -u)" ]; }; then
    zelvano_runtime="$(mktemp -d /tmp/zelvano-runtime-XXXXXXXX)"
  fi
  chmod 0700 "$zelvano_runtime"
  export XDG_RUNTIME_DIR="$zelvano_runtime"
  unset zelvano_runtime
fi
# The web engine refuses to start as root unless its sandbox is off.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
