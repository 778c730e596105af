// Find in files: searches many files for one query on several threads and
// hands the caller one result per file with matches, in listing order. The
// sources: a folder walked on the spot, a file table (with or without its
// overlay of watched changes), or an explicit list of paths. Everything the
// caller passes (on_result, cancel, progress) is called on the calling
// thread only; workers see cancellation through the engine's own stop flag.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "editor/workspace/search/file_search_types.h"
#include "editor/workspace/search/text_extractor.h"

namespace editor {

class FileTable;
struct FileTableSnapshot;
struct RootRules;

using FileSearchReceiver = std::function<void(FileSearchResult)>;
using FileSearchCancel = std::function<bool()>;

// The folder under `root` with the default root rules.
FileSearchOutcome file_search(const std::filesystem::path& root, std::string_view query,
                              const FileSearchOptions& options, const FileSearchReceiver& on_result,
                              const FileSearchCancel& cancel = {}, const TextExtractor* extractor = nullptr);
// The folder under `root` with the given rules and ignore files.
FileSearchOutcome file_search(const std::filesystem::path& root, const RootRules& rules, std::string_view query,
                              const FileSearchOptions& options, const FileSearchReceiver& on_result,
                              const FileSearchCancel& cancel = {}, const TextExtractor* extractor = nullptr);
// A table with its overlay; nothing is searched when it holds no table.
FileSearchOutcome file_search(const FileTableSnapshot& snapshot, std::string_view query,
                              const FileSearchOptions& options, const FileSearchReceiver& on_result,
                              const FileSearchCancel& cancel = {}, const TextExtractor* extractor = nullptr);
FileSearchOutcome file_search(const FileTable& table, std::string_view query, const FileSearchOptions& options,
                              const FileSearchReceiver& on_result, const FileSearchCancel& cancel = {},
                              const TextExtractor* extractor = nullptr);
// These files, in this order.
FileSearchOutcome file_search(const std::vector<std::filesystem::path>& paths, std::string_view query,
                              const FileSearchOptions& options, const FileSearchReceiver& on_result,
                              const FileSearchCancel& cancel = {}, const TextExtractor* extractor = nullptr);

// Worker threads for a `threads` option of 0 on this machine.
uint32_t automatic_search_threads();

}  // namespace editor
