// Reads the dump the rich echo fixture plug-in writes (see
// tests/plugin_fixtures/rich_echo_fixture.c): entries in record order, each a
// name with its bytes, or with nothing for a null pointer; counts and block
// numbers come as their decimal text.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

struct EchoEntry {
    std::string name;
    std::optional<std::string> value;  // nothing: a null pointer

    bool operator==(const EchoEntry&) const = default;
};

// Nothing when the dump is malformed.
inline std::optional<std::vector<EchoEntry>> parse_echo_dump(std::string_view dump) {
    // Fields whose line holds their value rather than a byte count.
    const auto is_number = [](std::string_view name) {
        return name == "image_count" || name == "chapter_count" || name == "chapter.block";
    };
    std::vector<EchoEntry> entries;
    size_t pos = 0;
    while (pos < dump.size()) {
        const size_t eol = dump.find('\n', pos);
        if (eol == std::string_view::npos) return std::nullopt;
        const std::string_view line = dump.substr(pos, eol - pos);
        pos = eol + 1;
        const size_t space = line.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        EchoEntry entry{std::string(line.substr(0, space)), std::string(line.substr(space + 1))};
        if (*entry.value == "-") {
            entry.value.reset();
        } else if (!is_number(entry.name)) {
            const size_t length = std::strtoull(entry.value->c_str(), nullptr, 10);
            if (pos + length + 1 > dump.size() || dump[pos + length] != '\n') return std::nullopt;
            entry.value = std::string(dump.substr(pos, length));
            pos += length + 1;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The n-th entry named `name`, or null when there are fewer.
inline const EchoEntry* echo_entry(const std::vector<EchoEntry>& entries, std::string_view name, size_t nth = 0) {
    for (const EchoEntry& e : entries) {
        if (e.name == name && nth-- == 0) return &e;
    }
    return nullptr;
}

}  // namespace test_support
