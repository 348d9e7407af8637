#!/usr/bin/env bash
# Puts the real sandbox under load from many real clients and checks that no request
# fails and that every account's credit is conserved.
# usage: scripts/soak.sh [SECONDS] [CLIENTS]   (default 60 s, 50 clients)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
clients=${2:-50}

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default --parallel "$(nproc)" --target sandbox_soak smsdesk-sandbox
build/tests/sandbox/sandbox_soak --sandbox build/sandbox/smsdesk-sandbox --clients "$clients" --seconds "$seconds"
