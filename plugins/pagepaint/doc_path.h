// The one path resolver behind both page schemes: a request path below a
// folder becomes the canonical path of an existing regular file inside it,
// or nothing. It refuses anything that could leave the folder or name a
// device, before it asks the file system.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace pagepaint {

// `request_path` is the percent-encoded URL path after the scheme's prefix,
// as UTF-8 bytes; a query or fragment after it is ignored. Symbolic links are
// followed, and the file they lead to must still lie inside `folder`.
std::optional<std::filesystem::path> resolve_doc_path(const std::filesystem::path& folder,
                                                      std::string_view request_path);

// Whether every component of `folder` equals the component of `candidate` at
// the same place (a trailing separator of `folder` does not count).
bool is_within(const std::filesystem::path& folder, const std::filesystem::path& candidate);

}  // namespace pagepaint
