#!/usr/bin/env bash
# The short chaos soak: three simulated hours of the simulator under faults at 60 times
# speed (about four real minutes); tests/soak/soak.py --hours 24 is the whole day.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${ZVONAR_BUILD_DIR:-$top/build}
"$top/scripts/setup" soak
out=$(mktemp -d)
chmod 755 "$out"  # the simulator runs as nobody when this runs as root
trap 'rm -rf "$out"' EXIT
python3 "$top/tests/soak/soak.py" "$build/app/zvonar-sim" "$build/app/zvonar-newdb" \
  --hours "${ZVONAR_SOAK_HOURS:-3}" --out "$out/soak"
