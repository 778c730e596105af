// The records a version-control provider hands the diff tab, made from a
// unified diff (`git diff`, `diff -u`) and the old file's bytes, the way a
// provider would: every line of the file is a row (the lines outside the
// hunks as context), each hunk with its "@@" header, and a changed line that
// pairs up with an added one carries the bytes between their common start
// and end as its span. The records point into this object, which must
// outlive their reading.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "editor/PluginAPI/editor_plugin_api.h"

namespace zun_test {

class UnifiedDiffRecords {
public:
    // A line of a file or a diff: its text without the line feed and without
    // a CR before it.
    static std::vector<std::string> lines_of(std::string_view bytes) {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\n', start);
            const bool last = end == std::string_view::npos;
            if (last) end = bytes.size();
            std::string_view line = bytes.substr(start, end - start);
            if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
            lines.emplace_back(line);
            start = end + 1;
        }
        return lines;
    }

    UnifiedDiffRecords(std::string_view old_bytes, std::string_view unified_diff, std::string_view revision = {}) {
        const std::vector<std::string> old_lines = lines_of(old_bytes);
        int64_t old_line = 1;
        int64_t new_line = 1;
        const auto context_up_to = [&](int64_t last_old) {
            for (; old_line <= last_old && old_line <= static_cast<int64_t>(old_lines.size()); ++old_line, ++new_line) {
                add_row(EDITOR_DIFF_ROW_CONTEXT, old_line, new_line, old_lines[static_cast<size_t>(old_line - 1)]);
            }
        };

        std::vector<std::string_view> diff_lines;
        for (size_t start = 0; start < unified_diff.size();) {
            size_t end = unified_diff.find('\n', start);
            if (end == std::string_view::npos) end = unified_diff.size();
            diff_lines.push_back(unified_diff.substr(start, end - start));
            start = end + 1;
        }
        bool in_hunks = false;
        std::vector<size_t> removed_block, added_block;  // rows of the current change block
        const auto close_block = [&] {
            for (size_t i = 0; i < std::min(removed_block.size(), added_block.size()); ++i) {
                pair_spans(removed_block[i], added_block[i]);
            }
            removed_block.clear();
            added_block.clear();
        };
        for (const std::string_view line : diff_lines) {
            if (line.starts_with("@@")) {
                close_block();
                in_hunks = true;
                EditorVcsHunk hunk{};
                parse_header(line, &hunk);
                headers_.emplace_back(line);
                hunk.header = headers_.back().c_str();
                hunks_.push_back(hunk);
                context_up_to(hunk.old_count == 0 ? hunk.old_start : hunk.old_start - 1);
                continue;
            }
            if (!in_hunks || line.empty()) continue;
            std::string text(line.substr(1));
            if (!text.empty() && text.back() == '\r') text.pop_back();
            switch (line[0]) {
            case ' ':
                close_block();
                add_row(EDITOR_DIFF_ROW_CONTEXT, old_line++, new_line++, text);
                break;
            case '-':
                if (!added_block.empty()) close_block();
                removed_block.push_back(rows_.size());
                add_row(EDITOR_DIFF_ROW_REMOVED, old_line++, 0, text);
                ++removed_;
                break;
            case '+':
                added_block.push_back(rows_.size());
                add_row(EDITOR_DIFF_ROW_ADDED, 0, new_line++, text);
                ++added_;
                break;
            default:  // "\ No newline at end of file", or the next file's header
                break;
            }
        }
        close_block();
        context_up_to(static_cast<int64_t>(old_lines.size()));

        // Only now are the texts and spans in place for good.
        for (size_t i = 0; i < rows_.size(); ++i) {
            rows_[i].text = texts_[i].c_str();
            rows_[i].spans = spans_[i].empty() ? nullptr : spans_[i].data();
            rows_[i].span_count = spans_[i].size() / 2;
        }
        diff_.rows = rows_.data();
        diff_.row_count = rows_.size();
        diff_.added = added_;
        diff_.removed = removed_;
        std::memcpy(diff_.revision, revision.data(), std::min(revision.size(), sizeof diff_.revision));
        list_.hunks = hunks_.data();
        list_.count = hunks_.size();
    }

    UnifiedDiffRecords(const UnifiedDiffRecords&) = delete;
    UnifiedDiffRecords& operator=(const UnifiedDiffRecords&) = delete;

    const EditorSideBySideDiff* diff() const { return &diff_; }
    const EditorVcsHunkList* hunks() const { return &list_; }
    // The row texts, as bytes.
    const std::deque<std::string>& texts() const { return texts_; }

private:
    static bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

    // "@@ -a[,b] +c[,d] @@ …"; an omitted count is 1.
    static void parse_header(std::string_view line, EditorVcsHunk* hunk) {
        const std::string text(line);
        const char* p = text.c_str() + 3;  // after "@@ "
        const auto number = [&p] {
            char* end = nullptr;
            const long value = std::strtol(p, &end, 10);
            p = end;
            return static_cast<int32_t>(value);
        };
        const auto range = [&](int32_t* start, int32_t* count) {
            ++p;  // '-' or '+'
            *start = number();
            *count = 1;
            if (*p == ',') {
                ++p;
                *count = number();
            }
            while (*p == ' ') ++p;
        };
        range(&hunk->old_start, &hunk->old_count);
        range(&hunk->new_start, &hunk->new_count);
    }

    void add_row(uint32_t kind, int64_t left, int64_t right, const std::string& text) {
        EditorSideBySideRow row{};
        row.kind = kind;
        row.left_line = left;
        row.right_line = right;
        rows_.push_back(row);
        texts_.push_back(text);
        spans_.emplace_back();
    }

    // The bytes between the common start and the common end of a removed
    // line and the added line that replaces it, cut at character edges.
    void pair_spans(size_t removed, size_t added) {
        const std::string& a = texts_[removed];
        const std::string& b = texts_[added];
        size_t prefix = 0;
        while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
        while (prefix > 0 && ((prefix < a.size() && continuation(a[prefix])) || (prefix < b.size() && continuation(b[prefix])))) {
            --prefix;
        }
        size_t suffix = 0;
        while (suffix < a.size() - prefix && suffix < b.size() - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
            ++suffix;
        }
        while (suffix > 0 && ((suffix < a.size() && continuation(a[a.size() - suffix])) ||
                              (suffix < b.size() && continuation(b[b.size() - suffix])))) {
            --suffix;
        }
        const auto span = [&](size_t row, const std::string& text) {
            const size_t length = text.size() - prefix - suffix;
            if (length > 0) spans_[row] = {static_cast<int32_t>(prefix), static_cast<int32_t>(length)};
        };
        span(removed, a);
        span(added, b);
    }

    std::vector<EditorSideBySideRow> rows_;
    std::deque<std::string> texts_;
    std::vector<std::vector<int32_t>> spans_;
    std::vector<EditorVcsHunk> hunks_;
    std::deque<std::string> headers_;
    int32_t added_ = 0;
    int32_t removed_ = 0;
    EditorSideBySideDiff diff_{};
    EditorVcsHunkList list_{};
};

}  // namespace zun_test
