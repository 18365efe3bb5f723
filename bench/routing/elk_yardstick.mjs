// The yardstick beside routing_bench: lays out the drawings that
// `routing_bench --export <folder>` wrote with elkjs's layered algorithm and
// orthogonal routing, and measures elkjs's routes and ours with one and the
// same code (the rules of RouteQuality.h), one table row per drawing.
//
//   node bench/routing/elk_yardstick.mjs <folder> <path to elkjs's lib/elk.bundled.js>
//
// elkjs is never a dependency of the build or the tests: install it anywhere
// outside the repository (npm install elkjs@0.13.0 --prefix /tmp/elk) and
// pass its path. Group frames are no part of elkjs's input here: the graph
// is flat, as our layout's input is apart from group membership.

import { readFileSync, readdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';

const [folder, elkPath] = process.argv.slice(2);
if (!folder || !elkPath) {
  console.error('usage: node elk_yardstick.mjs <exported drawings folder> <elkjs lib/elk.bundled.js>');
  process.exit(2);
}
const ELK = createRequire(import.meta.url)(resolve(elkPath));
const elk = new ELK();

// elkjs with the settings our auto-layout follows.
const elkOptions = (direction) => ({
  'elk.algorithm': 'layered',
  'elk.direction': direction,
  'elk.edgeRouting': 'ORTHOGONAL',
  'elk.spacing.nodeNode': '60',
  'elk.layered.spacing.nodeNodeBetweenLayers': '100',
  'elk.layered.considerModelOrder.strategy': 'NODES_AND_EDGES',
  'elk.padding': '[top=0,left=0,bottom=0,right=0]',
});

const TINY = 1e-6;

// Whether the segment a-b meets the closed box (Liang-Barsky clipping).
function segmentMeetsBox(a, b, box) {
  let t0 = 0;
  let t1 = 1;
  const dx = b[0] - a[0];
  const dy = b[1] - a[1];
  for (const [p, q] of [[-dx, a[0] - box.left], [dx, box.right - a[0]], [-dy, a[1] - box.top], [dy, box.bottom - a[1]]]) {
    if (Math.abs(p) < 1e-12) {
      if (q < 0) return false;
    } else {
      const t = q / p;
      if (p < 0) t0 = Math.max(t0, t);
      else t1 = Math.min(t1, t);
      if (t0 > t1) return false;
    }
  }
  return true;
}

function simplify(points) {
  const out = [];
  for (const p of points) {
    if (out.length && Math.abs(out.at(-1)[0] - p[0]) < TINY && Math.abs(out.at(-1)[1] - p[1]) < TINY) continue;
    if (out.length >= 2) {
      const a = out.at(-2);
      const b = out.at(-1);
      const straight = (Math.abs(a[0] - b[0]) < TINY && Math.abs(b[0] - p[0]) < TINY) ||
        (Math.abs(a[1] - b[1]) < TINY && Math.abs(b[1] - p[1]) < TINY);
      if (straight) out.pop();
    }
    out.push(p);
  }
  return out;
}

const length = (points) => points.slice(1).reduce((sum, p, i) => sum + Math.hypot(p[0] - points[i][0], p[1] - points[i][1]), 0);

// `nodes`: id -> box; `edges`: {source, target, points}.
function measure(nodes, edges) {
  const q = { through: 0, sharedUnrelated: 0, crossings: 0, length: 0, bends: 0, area: 0 };
  const all = { left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity };
  const grow = (b) => {
    all.left = Math.min(all.left, b.left);
    all.top = Math.min(all.top, b.top);
    all.right = Math.max(all.right, b.right);
    all.bottom = Math.max(all.bottom, b.bottom);
  };
  for (const box of nodes.values()) grow(box);
  const extents = edges.map((e) => {
    const x = e.points.map((p) => p[0]);
    const y = e.points.map((p) => p[1]);
    return { left: Math.min(...x), top: Math.min(...y), right: Math.max(...x), bottom: Math.max(...y) };
  });
  edges.forEach((e, i) => {
    if (e.points.length) grow(extents[i]);
    q.length += length(e.points);
    if (e.points.length > 2) q.bends += simplify(e.points).length - 2;
    let through = false;
    for (const [id, box] of nodes) {
      if (through || id === e.source || id === e.target) continue;
      const inner = { left: box.left + 3, top: box.top + 3, right: box.right - 3, bottom: box.bottom - 3 };
      for (let k = 1; k < e.points.length && !through; ++k) through = segmentMeetsBox(e.points[k - 1], e.points[k], inner);
    }
    if (through) ++q.through;
  });
  q.area = ((all.right - all.left) * (all.bottom - all.top)) / 1e6;
  const cross = (p, r, s) => (r[0] - p[0]) * (s[1] - p[1]) - (r[1] - p[1]) * (s[0] - p[0]);
  const properlyCross = (a, b, c, d) => cross(a, b, c) * cross(a, b, d) < 0 && cross(c, d, a) * cross(c, d, b) < 0;
  const shareRun = (a, b, c, d) => {
    const h1 = Math.abs(a[1] - b[1]) < TINY;
    const h2 = Math.abs(c[1] - d[1]) < TINY;
    const v1 = Math.abs(a[0] - b[0]) < TINY;
    const v2 = Math.abs(c[0] - d[0]) < TINY;
    if (h1 && h2 && !v1 && !v2 && Math.abs(a[1] - c[1]) <= 3)
      return Math.min(Math.max(a[0], b[0]), Math.max(c[0], d[0])) - Math.max(Math.min(a[0], b[0]), Math.min(c[0], d[0])) > 10;
    if (v1 && v2 && !h1 && !h2 && Math.abs(a[0] - c[0]) <= 3)
      return Math.min(Math.max(a[1], b[1]), Math.max(c[1], d[1])) - Math.max(Math.min(a[1], b[1]), Math.min(c[1], d[1])) > 10;
    return false;
  };
  const order = edges.map((_, i) => i).sort((a, b) => extents[a].left - extents[b].left);
  for (let i = 0; i < order.length; ++i) {
    const a = order[i];
    const pa = edges[a].points;
    for (let j = i + 1; j < order.length && extents[order[j]].left <= extents[a].right + 3; ++j) {
      const b = order[j];
      if (extents[b].top > extents[a].bottom + 3 || extents[b].bottom < extents[a].top - 3) continue;
      const pb = edges[b].points;
      let crossed = false;
      let shared = false;
      for (let s = 1; s < pa.length; ++s)
        for (let t = 1; t < pb.length; ++t) {
          if (!crossed && properlyCross(pa[s - 1], pa[s], pb[t - 1], pb[t])) crossed = true;
          if (!shared && shareRun(pa[s - 1], pa[s], pb[t - 1], pb[t])) shared = true;
        }
      if (crossed) ++q.crossings;
      const ea = edges[a];
      const eb = edges[b];
      const related = ea.source === eb.source || ea.source === eb.target || ea.target === eb.source || ea.target === eb.target;
      if (shared && !related) ++q.sharedUnrelated;
    }
  }
  return q;
}

async function elkDrawing(drawing) {
  const graph = () => ({
    id: 'root',
    layoutOptions: elkOptions(drawing.direction),
    children: drawing.nodes.map((n) => ({ id: n.id, width: n.width, height: n.height })),
    edges: drawing.edges.map((e) => ({ id: e.id, sources: [e.source], targets: [e.target] })),
  });
  // The median of three runs, after one to warm up.
  await elk.layout(graph());
  const times = [];
  let laidOut;
  for (let run = 0; run < 3; ++run) {
    const start = performance.now();
    laidOut = await elk.layout(graph());
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  const nodes = new Map(laidOut.children.map((n) => [n.id, { left: n.x, top: n.y, right: n.x + n.width, bottom: n.y + n.height }]));
  const edges = laidOut.edges.map((e, i) => {
    const points = [];
    for (const section of e.sections ?? []) {
      points.push([section.startPoint.x, section.startPoint.y]);
      for (const bend of section.bendPoints ?? []) points.push([bend.x, bend.y]);
      points.push([section.endPoint.x, section.endPoint.y]);
    }
    return { source: drawing.edges[i].source, target: drawing.edges[i].target, points };
  });
  return { quality: measure(nodes, edges), ms: times[1] };
}

function ourDrawing(drawing) {
  const nodes = new Map(drawing.nodes.map((n) => [n.id, { left: n.x, top: n.y, right: n.x + n.width, bottom: n.y + n.height }]));
  const edges = drawing.edges.map((e) => ({ source: e.source, target: e.target, points: e.route }));
  return measure(nodes, edges);
}

const family = (name) => name.replace(/\d+$/, '');
const size = (name) => Number(name.match(/\d+$/)?.[0] ?? 0);
const files = readdirSync(folder)
  .filter((f) => f.endsWith('.json'))
  .map((f) => JSON.parse(readFileSync(join(folder, f), 'utf8')))
  .sort((a, b) => family(a.name).localeCompare(family(b.name)) || size(a.name) - size(b.name) || b.direction.localeCompare(a.direction));

console.log('| drawing | dir | through node ours / elk | shared (unrelated) ours / elk | crossings ours / elk | length ours / elk | bends ours / elk | area Mu² ours / elk | layout ms ours / elk |');
console.log('|---|---|---:|---:|---:|---:|---:|---:|---:|');
for (const drawing of files) {
  const ours = ourDrawing(drawing);
  const { quality: theirs, ms } = await elkDrawing(drawing);
  const pair = (a, b, digits = 0) => `${a.toFixed(digits)} / ${b.toFixed(digits)}`;
  console.log(`| ${drawing.name} | ${drawing.direction} | ${pair(ours.through, theirs.through)} | ${pair(ours.sharedUnrelated, theirs.sharedUnrelated)} | ${pair(ours.crossings, theirs.crossings)} | ${pair(ours.length, theirs.length)} | ${pair(ours.bends, theirs.bends)} | ${pair(ours.area, theirs.area, 2)} | ${pair(drawing.layoutMs, ms, 1)} |`);
}
