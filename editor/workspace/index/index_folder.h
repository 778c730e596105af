// Where the files of a content index live and how they are created. Stored
// texts can come from private documents, so the folder is owner-only (0700)
// and so is every file written into it (0600).
#pragma once

#include <filesystem>
#include <string>

#include "editor/io/atomic_file_writer.h"

namespace editor::cidx {

// Creates `folder` with mode 0700 (its missing parents with the default
// mode). True when it exists as a folder afterwards; an existing folder is
// left as it is. The reason for a false goes to `error` when given.
bool create_index_folder(const std::filesystem::path& folder, std::string* error = nullptr);

// Writer options for the index's files: new files 0600, flushed to disk
// before the rename (a manifest must never list a segment still in flight),
// and a link under the file's name replaced, never written through.
AtomicFileWriter::Options index_file_options();

}  // namespace editor::cidx
