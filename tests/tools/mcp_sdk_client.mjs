// The MCP reference client (the TypeScript SDK) against quillory-mcp over
// stdio: connect, list the tools and call them as an agent would. The server starts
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

// The pixel size a PNG's header gives.
function pngSize(base64) {
  const bytes = Buffer.from(base64, "base64");
  assert.equal(bytes.subarray(12, 16).toString("latin1"), "IHDR");
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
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
      "renderDocument", "autoLayout", "saveDocument", "focusDocument", "importDiagram", "exportDiagram",
      "getHistory", "getChanges"]);
  for (const tool of tools) {
    assert.equal(tool.inputSchema.type, "object", tool.name);
    assert.ok(tool.description.length <= 2048, tool.name);
  }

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

  // A 30-node diagram asked for with no scale or size comes back inline
  // fitted for a model's viewer.
  const wide = path.join(appData, "wide.quillory.json");
  const nodes = Array.from({ length: 30 }, (_, i) => ({ id: `n${i}`, label: `Step ${i}` }));
  const edges = nodes.slice(1).map((node, i) => ({ sourceNodeId: `n${i}`, targetNodeId: node.id, label: "next" }));
  resultJson(await client.callTool({
    name: "createDocument", arguments: { path: wide, title: "Thirty", nodes, edges, autoLayout: true } }));
  const rendered = await client.callTool({ name: "renderDocument", arguments: { path: wide, format: "png" } });
  const answer = resultJson(rendered);
  const image = rendered.content.find((block) => block.type === "image");
  assert.ok(image, "an inline image");
  const size = pngSize(image.data);
  assert.deepEqual(size, { width: answer.width, height: answer.height });
  assert.ok(Math.max(size.width, size.height) <= 1568, JSON.stringify(size));
  assert.ok(Math.max(size.width, size.height) >= 1500, JSON.stringify(size));
  assert.ok(answer.scale < 2, String(answer.scale));

  // Two nodes in focus: an image of about their area, at the scale reported.
  const { document } = resultJson(await client.callTool({
    name: "getDocument", arguments: { path: wide, includeDocument: true } }));
  const pair = document.nodes.filter((node) => node.id === "n0" || node.id === "n1");
  const left = Math.min(...pair.map((node) => node.position.x));
  const right = Math.max(...pair.map((node) => node.position.x + node.size.width));
  const top = Math.min(...pair.map((node) => node.position.y));
  const bottom = Math.max(...pair.map((node) => node.position.y + node.size.height));
  const focused = await client.callTool({
    name: "renderDocument", arguments: { path: wide, format: "png", focusNodeIds: ["n0", "n1"] } });
  const focus = resultJson(focused);
  const focusSize = pngSize(focused.content.find((block) => block.type === "image").data);
  assert.ok(Math.abs(focusSize.width - (right - left + 144) * focus.scale) <= 2, JSON.stringify([focusSize, focus.scale]));
  assert.ok(Math.abs(focusSize.height - (bottom - top + 144) * focus.scale) <= 2, JSON.stringify([focusSize, focus.scale]));
  assert.ok(focusSize.width < size.width, JSON.stringify(focusSize));

  // A side that names no handle is refused at once, with the sides there are.
  const east = await client.callTool({
    name: "applyOperations",
    arguments: { path: diagram, operations: [{ type: "addEdge", edge: { sourceNodeId: "a", targetNodeId: "b",
                                                                          targetHandle: "east" } }] },
  });
  assert.equal(east.isError, true);
  assert.match(east.content[0].text, /^CommandValidationError: /);
  assert.match(east.content[0].text, /targetHandle/);
  assert.match(east.content[0].text, /"left-target"/);

  // A file that holds one anyway still renders.
  const stored = JSON.parse(fs.readFileSync(diagram, "utf8"));
  stored.edges[0].targetHandle = "east";
  const eastFile = path.join(appData, "east.quillory.json");
  fs.writeFileSync(eastFile, JSON.stringify(stored));
  const eastRender = resultJson(await client.callTool({
    name: "renderDocument", arguments: { path: eastFile, format: "png" } }));
  assert.ok(eastRender.review.suggestions.some((line) => line.includes("east")), JSON.stringify(eastRender.review));
  console.log("MCP SDK client: initialize, tools/list, the tools, fitted images and history passed");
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
