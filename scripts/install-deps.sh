#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# Idempotent: packages that are already present are left alone, so a
# second run costs one dpkg query.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev
  nlohmann-json3-dev libasio-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-inter xvfb xauth ccache
  # The editor draws every script in its PNGs with these, instead of boxes.
  fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
  dbus-daemon
  libgraphviz-dev
  dpkg-dev lintian desktop-file-utils appstream xdg-utils libglib2.0-bin shared-mime-info
  # Test only: a second SVG reader the exported SVGs are checked with.
  librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# Node.js with npm runs the MCP reference client in the tests. A machine
# that has a Node.js build of its own, with npm inside it, keeps that one:
# Debian's npm package would conflict with it.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}; run as root to install them" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
