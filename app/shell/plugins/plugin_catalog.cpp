#include "app/shell/plugins/plugin_catalog.h"

#include <QtGlobal>

namespace zun_app {
namespace {

constexpr const char* kTexts[] = {
    QT_TRANSLATE_NOOP("PluginCatalog", "EPUB"),
    QT_TRANSLATE_NOOP("PluginCatalog", "EPUB reader/writer"),
    QT_TRANSLATE_NOOP("PluginCatalog", "FB2"),
    QT_TRANSLATE_NOOP("PluginCatalog", "FictionBook 2 reader/writer"),
    QT_TRANSLATE_NOOP("PluginCatalog", "Images"),
    QT_TRANSLATE_NOOP("PluginCatalog", "Decodes raster and SVG images for the image viewer tab"),
    QT_TRANSLATE_NOOP("PluginCatalog", "PDF Text"),
    QT_TRANSLATE_NOOP("PluginCatalog", "PDF text-extract reader / PDF export writer"),
    QT_TRANSLATE_NOOP("PluginCatalog", "RTF"),
    QT_TRANSLATE_NOOP("PluginCatalog", "Rich Text Format reader/writer"),
    QT_TRANSLATE_NOOP("PluginCatalog", "Plain Text"),
    QT_TRANSLATE_NOOP("PluginCatalog", "Reader/writer for plain text files (.txt, .log)."),
    QT_TRANSLATE_NOOP("PluginCatalog", "Markdown"),
    QT_TRANSLATE_NOOP("PluginCatalog", "Markdown reader/writer."),
    QT_TRANSLATE_NOOP("PluginCatalog", "CSV / TSV"),
    QT_TRANSLATE_NOOP("PluginCatalog", "CSV and TSV reader/writer with row/column highlighting."),
    QT_TRANSLATE_NOOP("PluginCatalog", "Tree-sitter"),
    QT_TRANSLATE_NOOP("PluginCatalog",
                      "Tree-sitter syntax highlighter for C, C++, Python, Go, JavaScript, HTML and Markdown, "
                      "including code inside Markdown fenced blocks."),
    QT_TRANSLATE_NOOP("PluginCatalog", "Paper · Gradients"),
    QT_TRANSLATE_NOOP("PluginCatalog", "Warm paper colour theme, light and dark."),
    QT_TRANSLATE_NOOP("PluginCatalog", "Git"),
    QT_TRANSLATE_NOOP("PluginCatalog", "Version control (libgit2): gutter diff vs HEAD, status, branch."),
    QT_TRANSLATE_NOOP("PluginCatalog", "clangd LSP diagnostics"),
    QT_TRANSLATE_NOOP("PluginCatalog", "UE clangd config"),
    QT_TRANSLATE_NOOP("PluginCatalog", "Generates .clangd for Unreal Engine projects from UBT output"),
    QT_TRANSLATE_NOOP("PluginCatalog", "WebView Renderer"),
    QT_TRANSLATE_NOOP("PluginCatalog", "Markdown + Mermaid Preview"),
    QT_TRANSLATE_NOOP("PluginCatalog", "HTML Preview"),
};

}  // namespace

std::span<const char* const> plugin_catalog_texts() {
    return kTexts;
}

}  // namespace zun_app
