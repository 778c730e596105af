// Recovery records: the unsaved changes of one tab, kept on disk so that a
// crash loses nothing. The file ("ZUNREC" version 1, little-endian, strings
// as a u64 byte count and the bytes):
//
//   "ZUNREC\0\0", u32 version 1, kind, u8 base present (0/1), when present
//   the base (u64 size, i64 mtime_ms, u64 hash), path, title, encoding,
//   u8 eol, payload, then u64 editor::fnv1a64 of every byte before it.
//
// Records hold private text: they are written owner-only (0600), and a
// record owned by another user or writable by group or others is ignored
// when read, since anyone who can plant one could have it applied.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "editor/recovery/fingerprint.h"

namespace editor::recovery {

inline constexpr std::string_view kRecordMagic{"ZUNREC\0\0", 8};
inline constexpr uint32_t kRecordVersion = 1;

struct Record {
    std::string kind;  // "text", or "plugin:" + the id of the plug-in that owns the format
    std::optional<Fingerprint> base;  // absent for a document that was never saved
    std::string path;      // UTF-8; empty for an untitled document
    std::string title;     // tab title of an untitled document; empty otherwise
    std::string encoding;  // the document's encoding id
    uint8_t eol = 0;       // the document's EolKind as stored; above 2 reads as LF
    std::string payload;   // "text": a ZPH1 patch from the base; plug-in kinds: its recovery diff

    bool operator==(const Record&) const = default;
};

enum ReadStatus : uint32_t {
    kReadOk = 0,
    kReadMissing = 1,             // the path does not exist
    kReadUnreadable = 2,          // not a regular file, cannot be opened or mapped, or not trusted
    kReadNotARecord = 3,          // wrong magic, or version 0
    kReadUnsupportedVersion = 4,  // a version other than 0 and 1
    kReadTruncated = 5,           // the data ends inside a field
    kReadCorrupt = 6,             // bad presence byte, bytes after the trailer, or a wrong trailer
};

struct ReadResult {
    uint32_t status = kReadMissing;
    Record record;  // empty unless status is kReadOk
};

// The complete record file in memory.
std::string serialize(const Record& record);
// Reads record bytes held in memory, with the checks and statuses of read.
ReadResult parse(std::string_view bytes);

// Writes the record through the atomic writer, owner-only; true when the
// complete file replaced the destination (which otherwise stays as it was).
// An older record at the destination that others could read is made
// owner-only first.
bool write(const std::filesystem::path& destination, const Record& record, std::string* error = nullptr);

// Never throws: every problem is a status, and the record is then empty.
// Records not owned by this user, or writable by group or others, read as
// kReadUnreadable with one log line.
ReadResult read(const std::filesystem::path& path);

// Creates `folder` (and missing parents) for records, owner-only (0700); an
// existing folder of this user that others can enter is made owner-only.
// False, with the reason in `error`, when it cannot be made or is not ours.
bool prepare_folder(const std::filesystem::path& folder, std::string* error = nullptr);

}  // namespace editor::recovery
