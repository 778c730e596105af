// The script of the Markdown preview page, in pieces the page builder puts
// together by variant.
#pragma once

namespace diagram_preview::page_script {

// The `mermaid` object when the text never mentions Mermaid: it does nothing.
extern const char kInertMermaid[];
// The `mermaid` object that imports the module named by the head's
// modulepreload link on its first run.
extern const char kLazyMermaid[];
// `raw`, `md` and the source-line attributes of level-0 blocks (view only).
extern const char kRenderer[];
extern const char kSourceLines[];
// `zunRenderDom` and `zunInsert` (the HTML put in, ids, links and diagrams
// mended), the first call, Mermaid's settings up to the theme's name.
extern const char kRenderDom[];
// `zunPost`, then the variant's end: the export's `zunDone`, or the view's
// block editor (with the place kept over the render after an edit) and copy
// handler.
extern const char kPost[];
extern const char kExportEnd[];
extern const char kViewEnd[];

}  // namespace diagram_preview::page_script
