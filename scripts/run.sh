#!/usr/bin/env bash
# Installs what is missing, builds Varnell and opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja
# The programs only: the tests are scripts/test.sh's business, and most of the build's steps.
cmake --build build --target varnell varnell-cli varnell-drives
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
No display found. Varnell is a windowed program; to run it without a screen:
  xvfb-run -a build/app/varnell
MSG
  exit 1
fi
exec build/app/varnell "$@"
