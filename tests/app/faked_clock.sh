# shellcheck shell=bash
# Sourced by the simulator's tests: `faked_clock TIME PROGRAM ARGS...` runs PROGRAM under a
# clock faked from TIME on, running in real time. libfaketime itself rather than its wrapper:
# the wrapper runs the program as a child, and a wrapper that is killed leaves its
# shared-memory semaphore behind for a later run to trip on. Always call it in the background
# (`faked_clock ... &`): it execs the program in place of that subshell, so $! is the
# program's own pid, to stop, continue or signal.
faketime_lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 | head -1)

faked_clock() {
  local time=$1
  shift
  exec env LD_PRELOAD="$faketime_lib${LD_PRELOAD:+:$LD_PRELOAD}" FAKETIME="@$time" \
    FAKETIME_NO_CACHE=1 "$@"
}
