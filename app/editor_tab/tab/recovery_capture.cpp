#include "app/editor_tab/tab/recovery_capture.h"

namespace zun_app {

editor::recovery::Record to_record(const RecoveryCapture& capture) {
    editor::recovery::Record record;
    record.kind = capture.kind;
    record.base = capture.base;
    record.path = capture.path;
    record.title = capture.title;
    record.encoding = capture.encoding;
    record.eol = capture.eol;
    record.payload = capture.payload;
    return record;
}

}  // namespace zun_app
