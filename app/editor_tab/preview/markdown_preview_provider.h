// Interim stand-in (replaced by the web previews work): the one question the window asks
// of a bound Markdown preview provider; the rest of the interface is not declared yet.
#pragma once

namespace zun_app {

class IMarkdownPreviewProvider {
public:
    virtual ~IMarkdownPreviewProvider() = default;
    // Whether the provider can print a preview to PDF (false without a renderer).
    virtual bool supports_pdf_export() const = 0;
};

}  // namespace zun_app
