#include "page_script.h"

namespace diagram_preview::page_script {

const char kInertMermaid[] = R"JS(var mermaid = {
  initialize: function () {},
  run: function () { return Promise.resolve(); }
};
)JS";

// The import happens once: a failed import stays the rejected promise that
// every later run gets.
const char kLazyMermaid[] = R"JS(var mermaid = (function () {
  var config = null, loading = null, self = null;
  // When the module loads it runs once by itself, before it is given this
  // page's settings, over every element of the class "mermaid": with a theme
  // other than the built-in default that run draws each diagram as a "not
  // loaded" error. So the diagrams are marked as already drawn, which that
  // run skips, until the settings are in and the theme is loaded. It also
  // puts its own API on the page as `mermaid`; this one is put back, so
  // every run goes through it.
  function load() {
    if (loading === null) {
      var link = document.querySelector('link[rel=modulepreload]');
      var waiting = Array.prototype.slice.call(document.querySelectorAll('.mermaid'));
      waiting.forEach(function (element) { element.setAttribute('data-processed', 'waiting'); });
      loading = link ? import(link.href).then(function (module) {
        window.mermaid = self;
        var api = module.default;
        if (config) api.initialize(config);
        var themes = config && config.theme ? [config.theme] : [];
        var ready = api.preload ? api.preload({ themes: themes }) : Promise.resolve();
        return ready.then(function () { return api; });
      }) : Promise.reject(new Error('no mermaid module link'));
      var release = function () {
        waiting.forEach(function (element) {
          if (element.getAttribute('data-processed') === 'waiting') element.removeAttribute('data-processed');
        });
      };
      loading = loading.then(function (api) { release(); return api; }, function (error) { release(); throw error; });
    }
    return loading;
  }
  self = {
    initialize: function (options) { config = options; },
    run: function (options) {
      return load().then(function (api) { return api.run(options); });
    }
  };
  return self;
})();
)JS";

const char kRenderer[] = R"JS(var raw = JSON.parse(document.getElementById('md').textContent);
var md = markdownit({ html: false, linkify: true });
)JS";

// Source lines are 0-based, the end exclusive, as markdown-it's maps are.
const char kSourceLines[] = R"JS(var zunRenderToken = md.renderer.renderToken;
md.renderer.renderToken = function (tokens, idx, options) {
  var token = tokens[idx];
  if (token.level === 0 && token.map) {
    token.attrSet('data-ls', String(token.map[0]));
    token.attrSet('data-le', String(token.map[1]));
  }
  return zunRenderToken.call(this, tokens, idx, options);
};
['fence', 'code_block'].forEach(function (name) {
  var rule = md.renderer.rules[name];
  md.renderer.rules[name] = function (tokens, idx, options, env, self) {
    var out = rule(tokens, idx, options, env, self);
    var token = tokens[idx];
    if (token.level === 0 && token.map)
      out = out.replace(/^<pre/, '<pre data-ls=' + token.map[0] + ' data-le=' + token.map[1]);
    return out;
  };
});
)JS";

// Only hrefs starting "www." get a scheme: "readme.md" and "notes.txt" are
// links to files beside the text, not web addresses. The rendered HTML goes
// in through the element's own parser in one step: it beats parsing into a
// template or another document and moving the nodes over.
const char kRenderDom[] = R"JS(function zunRenderDom() {
  zunInsert(md.render(raw));
}
function zunInsert(html) {
  var content = document.getElementById('content');
  content.innerHTML = html;
  // The next suffix to try per id: a text with thousands of equal headings
  // takes one step per heading, not one per heading before it.
  var next = Object.create(null);
  content.querySelectorAll('h1, h2, h3, h4, h5, h6').forEach(function (heading) {
    var base = heading.textContent.toLowerCase().trim()
      .replace(/[^\p{L}\p{N}\s-]/gu, '').replace(/\s+/g, '-');
    var n = next[base] || 0;
    var id = n === 0 ? base : base + '-' + n;
    while (document.getElementById(id) !== null) id = base + '-' + ++n;
    next[base] = n + 1;
    heading.id = id;
  });
  content.querySelectorAll('a[href]').forEach(function (link) {
    var target = link.getAttribute('href');
    if (target === '' || target[0] === '#' || target[0] === '/' || /^[a-z][a-z0-9+.\-]*:/i.test(target)) return;
    if (/^www\./i.test(target) && /^[^\/\s]+\.[^\/\s]+/.test(target)) link.setAttribute('href', 'https://' + target);
  });
  content.querySelectorAll('code.language-mermaid').forEach(function (code) {
    var block = code.parentElement || code;
    var diagram = document.createElement('div');
    diagram.className = 'mermaid';
    diagram.textContent = code.textContent;
    ['data-ls', 'data-le'].forEach(function (name) {
      if (block.hasAttribute(name)) diagram.setAttribute(name, block.getAttribute(name));
    });
    block.replaceWith(diagram);
  });
}
zunRenderDom();
)JS";

const char kPost[] = R"JS(function zunPost(message) {
  try {
    var handlers = window.webkit && window.webkit.messageHandlers;
    if (handlers && handlers.zun) handlers.zun.postMessage(message);
  } catch (e) {}
}
)JS";

const char kExportEnd[] = R"JS(function zunDone() { zunPost('zun:render-done'); }
mermaid.run().then(zunDone, zunDone);
)JS";

// The block editor: a double click on a block with source lines opens its
// lines in a text area; Ctrl+Enter or leaving the area commits, Escape
// cancels. A commit applies the edit to `raw`, renders again and posts it.
const char kViewEnd[] = R"JS(mermaid.run().catch(function () {});
var editing = null, zunLastClose = 0;
function zunOccurrence(element, selection, word) {
  try {
    var range = document.createRange();
    range.setStart(element, 0);
    range.setEnd(selection.anchorNode, selection.anchorOffset);
    var before = range.toString(), count = 0;
    for (var at = before.indexOf(word); at >= 0; at = before.indexOf(word, at + word.length)) count++;
    return count;
  } catch (e) {
    return 0;
  }
}
function zunNthIndex(text, word, n) {
  var at = text.indexOf(word);
  for (var i = 0; i < n && at >= 0; i++) at = text.indexOf(word, at + word.length);
  return at;
}
function zunAutosize(area) {
  area.style.height = 'auto';
  area.style.height = (area.scrollHeight + 2) + 'px';
}
// Blocks out of sight are laid out with a size guessed until they come
// near (the stylesheet's content-visibility), so a new render keeps the
// place by a block in sight (the first one, or the edited lines): the block
// of the same first source line goes back to where it stood.
function zunTopBlock() {
  var blocks = document.getElementById('content').children;
  var lo = 0, hi = blocks.length;
  while (lo < hi) {
    var mid = (lo + hi) >> 1;
    if (blocks[mid].getBoundingClientRect().bottom <= 0) lo = mid + 1;
    else hi = mid;
  }
  for (var i = lo; i < blocks.length; i++)
    if (blocks[i].hasAttribute('data-ls'))
      return { ls: blocks[i].getAttribute('data-ls'), top: blocks[i].getBoundingClientRect().top };
  return null;
}
// The blocks that come into sight take their real heights over the next
// frames and push the block down; it is put back each frame until it stays,
// unless the reader scrolls or another render takes over.
var zunPlaceRun = 0;
['wheel', 'keydown', 'mousedown', 'touchstart'].forEach(function (type) {
  window.addEventListener(type, function () { zunPlaceRun++; }, true);
});
function zunKeepPlace(place, x, y) {
  var run = ++zunPlaceRun;
  var block = place && document.querySelector('#content > [data-ls="' + place.ls + '"]');
  if (!block) {
    window.scrollTo(x, y);
    return;
  }
  var still = 0, frames = 0;
  (function put() {
    if (run !== zunPlaceRun) return;
    var off = block.getBoundingClientRect().top - place.top;
    if (Math.abs(off) >= 0.5) {
      window.scrollBy(0, off);
      still = 0;
    } else {
      still++;
    }
    if (still < 3 && ++frames < 60 && block.isConnected) requestAnimationFrame(put);
  })();
}
function zunRender(place) {
  var x = window.scrollX, y = window.scrollY;
  place = place || zunTopBlock();
  zunRenderDom();
  zunKeepPlace(place, x, y);
  mermaid.run().catch(function () {}).then(function () { zunKeepPlace(place, x, y); });
}
function zunBlankLine(starts, line) {
  var end = line + 1 < starts.length ? starts[line + 1] : raw.length;
  return !/[^ \t\r\n]/.test(raw.slice(starts[line], end));
}
function zunClose(commit) {
  var state = editing;
  if (state === null) return;
  editing = null;
  zunLastClose = Date.now();
  var text = state.area.value;
  if (!commit || text === state.source) {
    state.area.replaceWith(state.element);
    zunPost('zun:edit-end');
    return;
  }
  var starts = [0];
  for (var i = 0; i < raw.length; i++) if (raw.charCodeAt(i) === 10) starts.push(i + 1);
  var b = starts[state.ls];
  var en = state.le < starts.length ? starts[state.le] : raw.length;
  var replacement = '';
  if (/[^ \t\r\n]/.test(text)) {
    replacement = text;
    if (en > b && raw.charCodeAt(en - 1) === 10) replacement += '\n';
  } else {
    var after = state.le;
    while (after < starts.length && zunBlankLine(starts, after)) after++;
    en = after < starts.length ? starts[after] : raw.length;
    if (en === raw.length) {
      var first = state.ls;
      while (first > 0 && zunBlankLine(starts, first - 1)) first--;
      b = starts[first];
    }
  }
  raw = raw.slice(0, b) + replacement + raw.slice(en);
  // The place is kept by the edited lines, where the next block now starts
  // when the edit deleted them.
  zunRender({ ls: String(state.ls), top: state.area.getBoundingClientRect().top });
  zunPost({ t: 'edit', ls: state.ls, le: state.le, text: text });
  zunPost('zun:edit-end');
}
function zunOpen(element) {
  if (editing !== null || Date.now() - zunLastClose < 400) return;
  var ls = parseInt(element.getAttribute('data-ls'), 10);
  var le = parseInt(element.getAttribute('data-le'), 10);
  var lines = raw.split('\n');
  if (isNaN(ls) || isNaN(le) || !(0 <= ls && ls < le && le <= lines.length)) return;
  var source = lines.slice(ls, le).join('\n');
  var selection = window.getSelection(), word = '', nth = 0;
  if (selection && !selection.isCollapsed) {
    word = selection.toString().trim();
    if (word !== '') nth = zunOccurrence(element, selection, word);
  }
  var area = document.createElement('textarea');
  area.className = 'zun-block-edit';
  area.spellcheck = false;
  area.value = source;
  element.replaceWith(area);
  editing = { element: element, area: area, ls: ls, le: le, source: source };
  zunAutosize(area);
  area.addEventListener('input', function () { zunAutosize(area); });
  area.addEventListener('keydown', function (event) {
    var command = event.ctrlKey || event.metaKey, key = event.key.toLowerCase();
    if (event.key === 'Escape') {
      event.preventDefault();
      zunClose(false);
    } else if (event.key === 'Enter' && command) {
      event.preventDefault();
      zunClose(true);
    } else if (command && key === 'z') {
      event.preventDefault();
      document.execCommand(event.shiftKey ? 'redo' : 'undo');
    } else if (event.ctrlKey && key === 'y') {
      event.preventDefault();
      document.execCommand('redo');
    }
  });
  area.addEventListener('blur', function () {
    if (editing !== null && editing.area === area) zunClose(true);
  });
  area.focus();
  var at = word !== '' ? zunNthIndex(source, word, nth) : -1;
  if (at >= 0) area.setSelectionRange(at, at + word.length);
  else area.setSelectionRange(source.length, source.length);
  zunPost('zun:edit-begin');
}
document.addEventListener('dblclick', function (event) {
  var target = event.target;
  var block = target && target.closest ? target.closest('[data-ls]') : null;
  if (block !== null) zunOpen(block);
});
document.addEventListener('copy', function (event) {
  var target = event.target;
  if (target && target.closest && target.closest('textarea')) return;
  var active = document.activeElement;
  if (active && active.tagName === 'TEXTAREA') return;
  var selection = window.getSelection();
  var text = selection ? selection.toString() : '';
  if (text === '') return;
  event.clipboardData.setData('text/plain', text);
  event.preventDefault();
});
)JS";

}  // namespace diagram_preview::page_script
