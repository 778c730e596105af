#include "doc_path.h"

#include <iterator>
#include <string>
#include <system_error>

namespace pagepaint {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strict percent-decoding: every '%' takes exactly two hexadecimal digits.
std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hex_value(text[i + 1]);
        const int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

// The names Windows gives its devices in every folder: CON, PRN, AUX, NUL,
// CONIN$, CONOUT$, COM and LPT with one digit (superscripts 1 to 3 included),
// whatever follows the first dot.
bool is_device_name(std::string_view segment) {
    std::string stem(segment.substr(0, segment.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul" || stem == "conin$" || stem == "conout$") {
        return true;
    }
    if (stem.size() < 4) return false;
    const std::string_view prefix(stem.data(), 3);
    if (prefix != "com" && prefix != "lpt") return false;
    const std::string_view rest(stem.data() + 3, stem.size() - 3);
    if (rest.size() == 1) return rest[0] >= '0' && rest[0] <= '9';
    return rest == "\xC2\xB9" || rest == "\xC2\xB2" || rest == "\xC2\xB3";
}

bool valid_segment(std::string_view segment) {
    if (segment.empty()) return false;
    if (segment.back() == ' ' || segment.back() == '.') return false;
    return !is_device_name(segment);
}

}  // namespace

std::optional<std::filesystem::path> resolve_doc_path(const std::filesystem::path& folder,
                                                      std::string_view request_path) {
    if (folder.empty()) return std::nullopt;
    const size_t cut = request_path.find_first_of("#?");
    if (cut != std::string_view::npos) request_path = request_path.substr(0, cut);

    const std::optional<std::string> decoded = percent_decode(request_path);
    if (!decoded || decoded->empty() || decoded->front() == '/') return std::nullopt;
    if (decoded->find_first_of(std::string_view(":\\\0", 3)) != std::string::npos) return std::nullopt;

    std::string_view rest(*decoded);
    while (true) {
        const size_t slash = rest.find('/');
        if (!valid_segment(rest.substr(0, slash))) return std::nullopt;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }

    std::error_code error;
    const std::filesystem::path base = std::filesystem::weakly_canonical(folder, error);
    if (error) return std::nullopt;
    std::filesystem::path candidate = std::filesystem::weakly_canonical(base / *decoded, error);
    if (error) return std::nullopt;
    if (!is_within(base, candidate)) return std::nullopt;
    const std::filesystem::file_status status = std::filesystem::status(candidate, error);
    if (error || !std::filesystem::is_regular_file(status)) return std::nullopt;
    return candidate;
}

bool is_within(const std::filesystem::path& folder, const std::filesystem::path& candidate) {
    auto inner = candidate.begin();
    for (auto outer = folder.begin(); outer != folder.end(); ++outer) {
        if (outer->empty() && std::next(outer) == folder.end()) break;  // trailing separator
        if (inner == candidate.end() || *inner != *outer) return false;
        ++inner;
    }
    return true;
}

}  // namespace pagepaint
