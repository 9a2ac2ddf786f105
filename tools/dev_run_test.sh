#!/usr/bin/env bash
# `./dev run`'s start and end around the application, with a stand-in application: the
# sign-in is said on a line of its own, the cloud ends with the application (also when
# it fails), a second run starts as the first did, and a port in use is named.
# usage: dev_run_test.sh SOURCE_ROOT
set -uo pipefail

root="${1:?source root}"
if ! command -v node >/dev/null || [ ! -d "$root/tools/cloud/node_modules/socket.io" ]; then
  echo "node or tools/cloud/node_modules is missing: skipped"
  exit 77
fi
work=$(mktemp -d)
holder=""
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

export KORVAL_BUILD_DIR="$work/build"
export KORVAL_CLOUD_DATA="$work/store.json"
unset KORVAL_CLOUD_URL KORVAL_CLOUD_ADMIN_PASSWORD
mkdir -p "$KORVAL_BUILD_DIR/bin"
echo "2.0.11" >"$KORVAL_BUILD_DIR/bin/version.txt"
# The application: notes the cloud it was given and whether that one answers, then
# ends with the code it is asked for.
cat >"$KORVAL_BUILD_DIR/bin/korval_vendra" <<'EOF'
#!/usr/bin/env bash
port="${KORVAL_CLOUD_URL##*:}"
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then echo "app: cloud answers at $KORVAL_CLOUD_URL"; fi
exit "${1:-0}"
EOF
chmod +x "$KORVAL_BUILD_DIR/bin/korval_vendra"

free_port() {
  node -e "const s=require('net').createServer().listen(0,'127.0.0.1',()=>{console.log(s.address().port);s.close()})"
}
export KORVAL_CLOUD_PORT
KORVAL_CLOUD_PORT=$(free_port)

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# One `./dev run` without its setup and build, in a shell of its own as the command is.
dev_run() {
  bash -c 'set -euo pipefail; source "$1/dev"; shift; run_app "$@"' dev_run "$root" "$@" 2>&1
}

cloud_gone() {
  ! pgrep -f "tools/cloud/server.js --auto-approve --port $KORVAL_CLOUD_PORT " >/dev/null &&
    ! (exec 3<>"/dev/tcp/127.0.0.1/$KORVAL_CLOUD_PORT") 2>/dev/null
}

first=$(dev_run 0) || fail "the first run failed: $first"
password=$(sed -n 's/.*"event":"seeded".*"password":"\([^"]*\)".*/\1/p' "$KORVAL_BUILD_DIR/cloud.log")
[ -n "$password" ] || fail "no password seeded: $(cat "$KORVAL_BUILD_DIR/cloud.log")"
grep -qx "Sign in to the demo shop as: user admin, password $password" <<<"$first" ||
  fail "the first run does not say the sign-in on a line of its own: $first"
grep -q "app: cloud answers at http://127.0.0.1:$KORVAL_CLOUD_PORT" <<<"$first" ||
  fail "the application did not find the cloud listening: $first"
cloud_gone || fail "the cloud outlived the application"

second=$(dev_run 0) || fail "the second run failed: $second"
grep -qx "Sign in to the demo shop as: user admin, password $password" <<<"$second" ||
  fail "the second run does not say the same sign-in: $second"
grep -q "unbound variable" <<<"$second" && fail "the second run ended on an error: $second"
cloud_gone || fail "the cloud outlived the second run"

failed=$(dev_run 3)
code=$?
[ "$code" -eq 3 ] || fail "the application's failure was not passed on (code $code): $failed"
cloud_gone || fail "the cloud outlived a failing application"

# A port another program holds is named, with the way around it; the application never starts.
node -e "require('net').createServer().listen($KORVAL_CLOUD_PORT,'127.0.0.1')" &
holder=$!
for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$KORVAL_CLOUD_PORT") 2>/dev/null && break; sleep 0.1; done
taken=$(dev_run 0) && fail "a run on a port in use succeeded: $taken"
grep -q "Port $KORVAL_CLOUD_PORT on 127.0.0.1 is already in use" <<<"$taken" || fail "the port is not named: $taken"
grep -q "KORVAL_CLOUD_PORT=" <<<"$taken" || fail "KORVAL_CLOUD_PORT is not offered: $taken"
grep -q "^app:" <<<"$taken" && fail "the application started without its cloud: $taken"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "dev run: sign-in said, cloud stopped with the application, second run clean, port in use named"
