#!/usr/bin/env bash
# Puts the real sandbox under load from many real clients and checks that no request
# fails and that every account's credit is conserved; with --campaign, runs campaign after
# campaign through the real smsdesk-cli, killed at random moments while the sandbox loses
# requests and replies, and checks that every recipient got the message exactly once.
# usage: scripts/soak.sh [SECONDS] [CLIENTS]          (default 60 s, 50 clients)
#        scripts/soak.sh --campaign [SECONDS] [SEED]  (default 60 s, a random seed)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--campaign" ]; then
  bash scripts/setup.sh
  cmake --preset default
  cmake --build --preset default --parallel "$(nproc)" --target cli_tests
  SMSDESK_CAMPAIGN_SOAK_SECONDS=${2:-60} SMSDESK_CAMPAIGN_SOAK_SEED=${3:-} \
    exec build/tests/cli/cli_tests --gtest_filter='CampaignSoak.*'
fi

seconds=${1:-60}
clients=${2:-50}

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default --parallel "$(nproc)" --target sandbox_soak smsdesk-sandbox
build/tests/sandbox/sandbox_soak --sandbox build/sandbox/smsdesk-sandbox --clients "$clients" --seconds "$seconds"
