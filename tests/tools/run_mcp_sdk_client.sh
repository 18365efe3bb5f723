#!/bin/sh
# Installs the MCP TypeScript SDK into the build folder (once) and runs the
# reference client against quillory-mcp. Fails, never skips, when npm
# cannot fetch the SDK.
#   run_mcp_sdk_client.sh <install folder> <client script> <quillory-mcp>
set -eu
prefix=$1
script=$2
server=$3

if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  echo "FAIL: node and npm are needed (scripts/install-deps.sh installs them)" >&2
  exit 1
fi
if [ ! -f "$prefix/node_modules/@modelcontextprotocol/sdk/package.json" ]; then
  mkdir -p "$prefix"
  if ! npm install --prefix "$prefix" --no-audit --no-fund --loglevel=error --fetch-timeout=60000 --fetch-retries=1 "@modelcontextprotocol/sdk@^1" >&2; then
    echo "FAIL: npm could not install @modelcontextprotocol/sdk; is the npm registry reachable?" >&2
    exit 1
  fi
fi
# Node resolves the SDK from the script's own folder.
cp "$script" "$prefix/mcp_sdk_client.mjs"
exec node "$prefix/mcp_sdk_client.mjs" "$server"
