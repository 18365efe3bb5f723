#!/usr/bin/env bash
# Installs what is missing, builds the editor and launches it. Arguments are
# handed to the editor (a diagram file to open). Without a display the editor
# runs on Qt's offscreen platform and keeps serving agents.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target quillory quillory-agent quillory-mcp
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi
exec build/release/src/main/quillory "$@"
