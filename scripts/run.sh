#!/usr/bin/env bash
# Builds smsdesk, starts the local sandbox service on the endpoint the window will use and
# opens the window. That endpoint is SMSDESK_ENDPOINT when it is set, else the build's value.
# The sandbox stops when the window closes, and on Ctrl+C.
# Arguments are passed to the sandbox, e.g. scripts/run.sh --time-scale 60
set -euo pipefail
cd "$(dirname "$0")/.."

readonly accounts=sandbox/demo-accounts.txt
readonly sandbox=build/sandbox/smsdesk-sandbox
readonly program=build/src/app/smsdesk
readonly log=build/sandbox.log

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display to open the window on; run this in a desktop session," >&2
  echo "     or under a virtual one: xvfb-run -a scripts/run.sh" >&2
  exit 1
fi

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default --parallel "$(nproc)"

# The endpoint: SMSDESK_ENDPOINT, or the build's SMS_SERVICE_URL.
endpoint=${SMSDESK_ENDPOINT:-}
if [ -z "$endpoint" ]; then
  endpoint=$(sed -n 's/^SMS_SERVICE_URL:[A-Z]*=//p' build/CMakeCache.txt)
fi
if [[ ! $endpoint =~ ^(https?)://(\[[0-9A-Fa-f:.]+\]|[^/:?#]+)(:([0-9]+))?([/?#].*)?$ ]]; then
  echo "run: the endpoint $endpoint is not an http:// or https:// URL" >&2
  exit 2
fi
scheme=${BASH_REMATCH[1]}
listen_host=${BASH_REMATCH[2]}
port=${BASH_REMATCH[4]}
if [ -z "$port" ]; then
  if [ "$scheme" = https ]; then port=443; else port=80; fi
fi
# The sandbox listens on an IP address; "localhost" is the loopback one.
[ "$listen_host" = localhost ] && listen_host=127.0.0.1
host=${listen_host#[}
host=${host%]}

# Whether what listens on the port is a sandbox: it answers with the service's WSDL.
answers_as_sandbox() {
  exec 3<>"/dev/tcp/$host/$port" || return 1
  printf 'GET /SendService.svc?wsdl HTTP/1.0\r\nHost: %s:%s\r\n\r\n' "$host" "$port" >&3
  local answer
  answer=$(timeout 5 cat <&3 || true)
  exec 3<&-
  [[ $answer == *ISendService* ]]
}

if (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null; then
  if answers_as_sandbox 2>/dev/null; then
    echo "run: a sandbox is already running on $host:$port." >&2
    echo "     Stop it first, or open the window against it with: $program --endpoint $endpoint" >&2
  else
    echo "run: port $port on $host is taken by another program; the window talks only to $endpoint." >&2
  fi
  exit 1
fi

"$sandbox" --listen "$listen_host:$port" --accounts "$accounts" "$@" >"$log" 2>&1 &
sandbox_pid=$!
stop_sandbox() {
  if kill -0 "$sandbox_pid" 2>/dev/null; then
    kill "$sandbox_pid" 2>/dev/null || true
    wait "$sandbox_pid" 2>/dev/null || true
  fi
}
trap stop_sandbox EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The sandbox prints its address once it listens; give it ten seconds.
for _ in $(seq 100); do
  grep -q 'listening on' "$log" 2>/dev/null && break
  if ! kill -0 "$sandbox_pid" 2>/dev/null; then
    echo "run: the sandbox did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
if ! grep -q 'listening on' "$log"; then
  echo "run: the sandbox did not start listening within ten seconds; its log is $log" >&2
  exit 1
fi

echo "run: $(head -n 1 "$log"); its log is $log"
echo "run: demo account: user name demo, password demo-pass, sender number 30001234"
"$program" --endpoint "$endpoint"
