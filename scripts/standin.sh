# Sourced by scripts/demo.sh and scripts/install-host.sh: starts the stand-in
# server of the build folder $1 on a free loopback port (the port written to
# $2/port), points the kit's five service settings at it (and exports its
# origin as VELOTRA_STANDIN_URL), and stops it on exit.
# Callers set their own EXIT trap to call stop_standin.

start_standin() {
  local build="$1" work="$2"
  "$build/examples/velotra-standin-server" "$work/port" &
  standin_pid=$!
  for _ in $(seq 1 100); do [ -s "$work/port" ] && break; sleep 0.05; done
  [ -s "$work/port" ] || { echo "stand-in server did not start" >&2; return 1; }
  local base="http://127.0.0.1:$(cat "$work/port")"
  export VELOTRA_CAMPAIGN_URL="$base"
  export VELOTRA_CAMPAIGN_V3_URL="$base"
  export VELOTRA_AUTH_URL="$base"
  export VELOTRA_POINT_URL="$base"
  export VELOTRA_INQUIRY_URL="$base"
  # The analytics services' origin, which a host supplies itself (examples/points-host).
  export VELOTRA_STANDIN_URL="$base"
  # Headless: URLs a host opens are recorded, never handed to a desktop browser.
  unset DISPLAY WAYLAND_DISPLAY
}

stop_standin() {
  if [ -n "${standin_pid:-}" ]; then
    kill "$standin_pid" 2>/dev/null || true
    wait "$standin_pid" 2>/dev/null || true
  fi
}
