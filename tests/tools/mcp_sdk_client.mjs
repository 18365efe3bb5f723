// The MCP reference client (the TypeScript SDK) against quillory-mcp over
// stdio: connect, list the tools and call four of them. The server starts
// the editor itself (offscreen) in a private LOCALAPPDATA; the editor is
// ended by the process ID its discovery file names.
//
//   node mcp_sdk_client.mjs <quillory-mcp>

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const server = process.argv[2];
const appData = fs.mkdtempSync(path.join(os.tmpdir(), "quillory-mcp-sdk-"));
const diagram = path.join(appData, "sdk.quillory.json");

function editorPid() {
  try {
    return JSON.parse(fs.readFileSync(path.join(appData, "Quillory", "ipc.json"), "utf8")).pid;
  } catch {
    return undefined;
  }
}

function resultJson(result) {
  assert.equal(result.isError, false, JSON.stringify(result));
  return JSON.parse(result.content[0].text);
}

const transport = new StdioClientTransport({
  command: server,
  args: [],
  env: { ...process.env, LOCALAPPDATA: appData, QT_QPA_PLATFORM: "offscreen" },
  stderr: "inherit",
});
const client = new Client({ name: "quillory-sdk-check", version: "1.0.0" });

let failed = false;
try {
  await client.connect(transport);
  assert.equal(client.getServerVersion().name, "quillory");

  const { tools } = await client.listTools();
  assert.deepEqual(
    tools.map((tool) => tool.name),
    ["getStatus", "openDocument", "createDocument", "getDocument", "applyOperations", "previewOperations",
     "renderDocument", "autoLayout", "saveDocument", "focusDocument", "getHistory", "getChanges"]);
  for (const tool of tools) assert.equal(tool.inputSchema.type, "object", tool.name);

  const status = resultJson(await client.callTool({ name: "getStatus", arguments: {} }));
  assert.equal(status.ready, true);

  const created = resultJson(await client.callTool({
    name: "createDocument",
    arguments: { path: diagram, title: "From the SDK", nodes: [{ id: "a", label: "A" }, { id: "b", label: "B" }],
                 edges: [{ sourceNodeId: "a", targetNodeId: "b" }] },
  }));
  assert.equal(created.revision, 1);

  const changed = resultJson(await client.callTool({
    name: "applyOperations",
    arguments: { path: diagram, expectedRevision: 1, operations: [{ type: "addNode", node: { label: "C" } }] },
  }));
  assert.equal(changed.newRevision, 2);

  const conflict = await client.callTool({
    name: "applyOperations",
    arguments: { path: diagram, expectedRevision: 1, operations: [{ type: "addNode", node: { label: "D" } }] },
  });
  assert.equal(conflict.isError, true);
  assert.match(conflict.content[0].text, /^REVISION_CONFLICT: /);

  // The steps name this client, by the name it gave when it connected.
  const history = resultJson(await client.callTool({ name: "getHistory", arguments: { path: diagram } }));
  assert.deepEqual(history.steps.map((step) => step.source), ["quillory-sdk-check", "quillory-sdk-check"]);
  console.log("MCP SDK client: initialize, tools/list and four tools passed");
} catch (error) {
  failed = true;
  console.error(error);
} finally {
  await client.close().catch(() => {});
  const pid = editorPid();
  if (pid) {
    try { process.kill(pid, "SIGTERM"); } catch {}
  }
  fs.rmSync(appData, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
