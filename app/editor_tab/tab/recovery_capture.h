// What a tab's recovery capture returns: whether there is anything to keep,
// and when there is, everything a recovery record is written from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "editor/recovery/fingerprint.h"
#include "editor/recovery/recovery_record.h"

namespace zun_app {

struct RecoveryCapture {
    // What the recovery keeper does with a capture, by its status.
    static constexpr int32_t kNothingNow = 0;   // cannot capture: keep the existing record
    static constexpr int32_t kNotYet = 1;       // ask again later: keep the record
    static constexpr int32_t kNothingToKeep = 2;  // saved state or empty untitled text: delete the record
    static constexpr int32_t kReady = 3;        // write a record from the fields
    // Unsaved changes too large for any record: the older record, now stale,
    // is deleted and the tab counts as unprotected (closing asks about it).
    static constexpr int32_t kTooLarge = 4;

    int32_t status = kNothingNow;
    std::string kind;  // "text" for the text tab; empty unless ready
    std::optional<editor::recovery::Fingerprint> base;  // absent: the payload applies to the empty text
    std::string path;      // UTF-8; empty for a tab without a file
    std::string title;     // the tab's title, only when path is empty
    std::string encoding;  // setting id of the document's encoding
    uint8_t eol = 0;       // EolKind: 0 LF, 1 CRLF, 2 CR
    std::string payload;   // for "text": a ZPH1 patch

    bool operator==(const RecoveryCapture&) const = default;
};

// The record the keeper writes from a ready capture (the status is not part
// of a record).
editor::recovery::Record to_record(const RecoveryCapture& capture);

}  // namespace zun_app
