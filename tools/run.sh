#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it against the sample site, a web
# server on this machine that stands in for the financial sites.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target pellandor sample-site

port=${PELLANDOR_SITE_PORT:-47311}
build/bin/sample-site --port "$port" >/tmp/pellandor-sample-site.log 2>&1 &
site=$!
trap 'kill $site 2>/dev/null || true' EXIT
export PELLANDOR_SITE_ROOT="http://127.0.0.1:$port"
build/bin/pellandor
