#!/usr/bin/env bash
# The web version: installs what is missing, builds it and serves it beside the local content, media and
# market server, at http://127.0.0.1:8765/ (the address the shipped deployment settings name).
#   bash scripts/web.sh                build and serve until Ctrl-C
#   bash scripts/web.sh test           build and run the browser tests in Debian's Chromium (what CI runs)
#   bash scripts/web.sh bench [LOADS]  build and report the page's figures in that Chromium (bench/web.js)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh web
bash scripts/build.sh web

# playwright-core from npm (it drives Debian's Chromium; it downloads no browser), kept under build/.
with_playwright() {
  local tests=build/web-tests
  mkdir -p "$tests"
  if ! cmp -s tests/web/package-lock.json "$tests/package-lock.json" || [ ! -d "$tests/node_modules" ]; then
    cp tests/web/package.json tests/web/package-lock.json "$tests/"
    (cd "$tests" && npm ci --no-audit --no-fund)
  fi
  NODE_PATH=$PWD/$tests/node_modules exec "$@"
}

case "${1:-}" in
  test) with_playwright node --test --test-concurrency=1 tests/web/ ;;
  bench) with_playwright node bench/web.js "${2:-5}" ;;
esac

echo "web: http://127.0.0.1:8765/"
exec build/release/bin/bubblequiz-server --port 8765 --web-root build/web/bin
