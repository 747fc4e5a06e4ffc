# shellcheck shell=bash
# Sourced by the Windows leg: its steps, each timed, the leg ending at the first that fails.
#
# step NAME COMMAND...
# Runs COMMAND with errexit in force inside it, functions included (a function called from a
# condition or a command substitution would otherwise carry on past its failed commands).
# On failure prints which step failed and ends the calling shell; its output goes wherever
# the command's would, so `x=$(step ...)` captures only the command's standard output.
shopt -s inherit_errexit

step() {
  local name=$1 started=$SECONDS status=0
  shift
  set +e
  (
    set -e
    "$@"
  )
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    echo "windows: step '$name' failed (status $status) after $((SECONDS - started)) s" >&2
    exit "$status"
  fi
  echo "windows: $name: $((SECONDS - started)) s" >&2
}
