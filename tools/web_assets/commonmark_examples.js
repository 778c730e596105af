// Prints, as one JSON object, the CommonMark reference examples of the
// commonmark-spec package (the arrow that stands for a tab turned back into
// a tab) and how many of them markdown-it renders to exactly their expected
// HTML: with the preview page's options (raw HTML off, bare web addresses
// linked) and with its CommonMark preset; with --cmark also how many
// `cmark` renders so.
//   node commonmark_examples.js [--cmark]
'use strict';

const { spawnSync } = require('child_process');
const markdownit = require('markdown-it');
const spec = require('commonmark-spec');

const examples = spec.tests.map((t) => ({
  markdown: t.markdown.replace(/\u2192/g, '\t'),
  html: t.html.replace(/\u2192/g, '\t'),
}));
const page = markdownit({ html: false, linkify: true });
const preset = markdownit('commonmark');
const equal = (render) => examples.filter((e) => render(e.markdown) === e.html).length;

const result = {
  examples,
  page_options: equal((text) => page.render(text)),
  commonmark_preset: equal((text) => preset.render(text)),
};
if (process.argv.includes('--cmark')) {
  result.cmark = equal((text) => {
    const run = spawnSync('cmark', [], { input: text, encoding: 'utf8' });
    return run.status === 0 ? run.stdout : null;
  });
}
process.stdout.write(JSON.stringify(result));
