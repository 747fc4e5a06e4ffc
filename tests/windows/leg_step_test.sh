#!/usr/bin/env bash
# The Windows leg's steps: the leg ends at the first failed step and names it, whether the
# step is a command, a function that fails half-way, or one whose output the leg captures.
# Usage: leg_step_test.sh STEP-SCRIPT
set -euo pipefail
steps=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "leg_step: $*" >&2
  exit 1
}

# Each case: a name, then a leg body run after the step script is sourced. Every body ends
# with `echo reached`, which must not run.
cases=(
  "captured|x=\$(step fetch bash -c 'echo partial; exit 3'); echo reached"
  "halfway|f() { false; echo after-false; }; step fetch f; echo reached"
  "in-capture-halfway|f() { false; echo after-false; }; x=\$(step fetch f); echo \"[\$x]\"; echo reached"
  "second|step first true; step fetch false; echo reached"
)
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  body=${entry#*|}
  status=0
  bash -c "set -euo pipefail; . '$steps'; $body" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -ne 0 ] || fail "$name: the leg went on with status 0"
  ! grep -q -e reached -e after-false "$work/out" || fail "$name: the leg ran past the failed step: $(cat "$work/out")"
  grep -q "step 'fetch' failed" "$work/err" || fail "$name: the failed step is not named: $(cat "$work/err")"
done

# A step that works hands its output on and prints its time.
out=$(bash -c "set -euo pipefail; . '$steps'; x=\$(step make echo prefix); echo \"got \$x\"" 2>"$work/err")
[ "$out" = "got prefix" ] || fail "a working step's output: '$out'"
grep -q '^windows: make: [0-9]* s$' "$work/err" || fail "a working step's time: $(cat "$work/err")"
echo "leg_step: ok"
