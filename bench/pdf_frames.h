// Frame checks of the PDF page view for benchmarks: repaints the view and
// reads what its frame showed.
#pragma once

#include "app/format_views/pdf/linked_pdf_view.h"

namespace bench {

// Every page in view drawn from its sharp render.
inline bool all_pages_sharp(zun_app::LinkedPdfView& view) {
    view.viewport()->repaint();
    const auto& frame = view.last_frame();
    return frame.pages > 0 && frame.sharp == frame.pages;
}

// At least one page in view drawn from its sharp render.
inline bool a_page_sharp(zun_app::LinkedPdfView& view) {
    view.viewport()->repaint();
    return view.last_frame().sharp > 0;
}

}  // namespace bench
