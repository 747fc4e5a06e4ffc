# shellcheck shell=bash
# Sourced by the simulator tests. run_faked_sim SIM START UNTIL SECONDS: runs the simulator
# in the current folder under a faked clock from START ("2024-03-05 07:59:55") until a port
# change matching the pattern UNTIL is printed, or SECONDS pass, and a second more for a
# stray change; its output is in out.txt and err.txt, the port changes shown at the end.
. "$(dirname "${BASH_SOURCE[0]}")/faked_clock.sh"

run_faked_sim() {
  local sim=$1 start=$2 until=$3 seconds=$4
  faked_clock "$start" timeout "$seconds" "$sim" >out.txt 2>err.txt &
  local sim_pid=$!
  for _ in $(seq $((seconds * 10 - 10))); do
    grep -q -E "$until" out.txt && break
    sleep 0.1
  done
  sleep 1
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" || true
  grep -E '^[0-9:.]+ \$' out.txt | tail -4
}
