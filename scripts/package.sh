#!/usr/bin/env bash
# Builds the release programs, makes the Debian package with CPack and
# installs it with apt, which brings the libraries it depends on.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset package >/dev/null
cmake --build --preset package
(cd build/package && cpack -G DEB)
deb=$(ls build/package/quillory_*.deb)
if [ "$(id -u)" -ne 0 ]; then
  echo "package: made $deb; run as root to install it" >&2
  exit 0
fi
apt-get install -y -qq "./$deb"
