# Sourced by the run and test scripts: the environment Qt WebEngine and the tests need here.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/zelvano-runtime-$(id -u)}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 0700 "$XDG_RUNTIME_DIR"
# The web engine refuses to start as root unless its sandbox is off.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
