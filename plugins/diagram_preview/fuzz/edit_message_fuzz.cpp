// Feeds the input, as UTF-8, as a page message to the edit-message parser.
// Whatever it accepts is a marker with lines 0 and a null text, or an edit
// with lines of 0 or more and a text without NUL.
#include <QString>

#include <cstdint>
#include <cstdlib>

#include "edit_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString message = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto event = diagram_preview::parse_edit_message(message);
    if (!event) return 0;
    switch (event->kind) {
    case PreviewEditEvent::EditBegin:
    case PreviewEditEvent::EditEnd:
        if (event->first_line != 0 || event->end_line != 0 || !event->text.isNull()) std::abort();
        break;
    case PreviewEditEvent::Edit:
        if (event->first_line < 0 || event->end_line < 0 || event->text.isNull() || event->text.contains(QChar(u'\0')))
            std::abort();
        break;
    default:
        std::abort();
    }
    return 0;
}
