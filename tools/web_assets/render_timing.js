// Renders a Markdown file with markdown-it as the preview page does (raw
// HTML off, bare web addresses linked) and prints the median of the render
// times in milliseconds, after one warm-up render.
//   node render_timing.js FILE [RUNS]
'use strict';

const fs = require('fs');
const markdownit = require('markdown-it');

const text = fs.readFileSync(process.argv[2], 'utf8');
const runs = Number(process.argv[3] || 3);
const md = markdownit({ html: false, linkify: true });
md.render(text);
const times = [];
for (let i = 0; i < runs; i++) {
  const start = process.hrtime.bigint();
  md.render(text);
  times.push(Number(process.hrtime.bigint() - start) / 1e6);
}
times.sort((a, b) => a - b);
process.stdout.write(JSON.stringify({ median_ms: times[Math.floor(times.length / 2)] }) + '\n');
