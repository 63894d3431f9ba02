#!/usr/bin/env bash
# Installs what the build needs, builds the programs and runs each once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELTO_BUILD_TESTS=OFF -DVELTO_BUILD_BENCHMARKS=OFF
cmake --build build/release -j "$(nproc)"

# The helper tools, briefly: usage of this script's own shell, and the power monitor with
# its input already at its end (it prints its first line and ends). Without a system bus
# or logind, as in many containers, the monitor says "monitoring-unavailable" and exits 2.
echo "velto-engine-usage $$:"
build/release/tools/engine-usage/velto-engine-usage "$$"
echo "velto-power-monitor:"
monitor_status=0
build/release/tools/power-monitor/velto-power-monitor </dev/null | cat || monitor_status=$?
case "$monitor_status" in
  0) ;;
  2) echo "(power notices unavailable here: no system bus or logind)" ;;
  *) echo "velto-power-monitor failed with status $monitor_status" >&2; exit 1 ;;
esac

# The notice service, printing the notice it would show (no session bus needed): a notice
# from a person whose picture cannot be fetched here (no server origin is kept), so it comes
# out updated with the sender's name and no picture.
echo "velto-notice-service --print:"
echo '{"aps":{"alert":{"title":"New message","body":"See you at ten"}},"sender":{"id":"u-1","name":"Ana","is_person":true}}' |
  build/release/extensions/notice-service/bin/velto-notice-service --print --deadline 5
