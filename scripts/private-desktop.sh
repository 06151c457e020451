# Sourced by the scripts that run a private desktop.
#   exec_as_nobody SCRIPT [args...]
# gives the folders in the array `writable` to nobody and runs SCRIPT again
# as nobody, with a clean environment.
#   clean_up_on_exit FUNCTION
# runs FUNCTION once as the script ends, also when a signal ends it, and no
# further signal cuts it short: ended by a terminal or a timeout, the whole
# process group gets one.
exec_as_nobody() {
  local dir caps=()
  # As a booted system's tmpfiles make it: Xwayland refuses a socket folder
  # without the sticky bit, and an X server that makes it first may not have
  # set its mode yet when another looks.
  install -d -m 1777 /tmp/.X11-unix
  for dir in "${writable[@]}"; do mkdir -p "$dir" && chown nobody:nogroup "$dir"; done
  # A tree under a folder only root may enter (a clone in /root) is still
  # read: nobody keeps the one capability of reading and searching any file.
  setpriv --reuid=nobody --regid=nogroup --clear-groups test -r "$1" ||
    caps=(--inh-caps +dac_read_search --ambient-caps +dac_read_search)
  # Debian's own python first: root's may live where nobody cannot read. The
  # sanitizers' options of a sanitized run reach the desktop's programs too.
  local name kept=()
  for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do [[ -v $name ]] && kept+=("$name=${!name}"); done
  exec setpriv --reuid=nobody --regid=nogroup --clear-groups "${caps[@]}" --reset-env \
    env PATH=/usr/local/bin:/usr/bin:/bin "${kept[@]}" "$@"
}

clean_up_on_exit() {
  local signal
  trap "trap - EXIT; trap '' TERM INT HUP; $1" EXIT
  for signal in TERM INT HUP; do
    trap "trap '' TERM INT HUP; exit $((128 + $(kill -l "$signal")))" "$signal"
  done
}
