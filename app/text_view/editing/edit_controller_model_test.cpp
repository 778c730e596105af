// Random commands at several carets, checked against a plain string model
// after every command: the text, the carets, the clipboard, and at the end
// undo back to the first text byte for byte and redo forward again.
#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/text_view/editing/bracket_pairs.h"
#include "app/text_view/editing/caret_set.h"
#include "app/text_view/editing/caret_steps.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/measure/qt_grapheme_segmenter.h"
#include "app/text_view/measure/text_hit_testing.h"
#include "editor/document/document.h"

namespace zun_app {
namespace {

std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

bool word_text(const QString& s) {
    return !s.isEmpty() &&
           std::all_of(s.begin(), s.end(), [](QChar c) { return EditController::is_word_char_qchar(c); });
}

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// What the commands do, on a std::string, one caret at a time with every
// later caret shifted after each edit.
class Model {
public:
    struct State {
        std::string text;
        std::vector<Caret> carets;
    };

    std::string text;
    QtGraphemeSegmenter segmenter;
    CaretSet carets;  // used for normalising only
    IndentStyle indent{IndentStyle::TabBehavior::Spaces, 4};
    std::vector<State> undo_stack, redo_stack;
    std::string clipboard_expected;

    void begin(uint32_t kind, bool word = false) {
        bool fresh = true;
        if (kind == EditController::kTyping) fresh = !(last_kind_ == kind && last_word_ && word);
        if (kind == EditController::kDeleteBackward || kind == EditController::kDeleteForward)
            fresh = last_kind_ != kind;
        if (fresh) step_open_ = false;
        last_kind_ = kind;
        last_word_ = kind == EditController::kTyping && word;
        before_ = {text, carets.items};
    }
    void moved() {
        last_kind_ = 0;
        last_word_ = false;
    }

    void erase(uint64_t at, uint64_t n) {
        n = std::min<uint64_t>(n, text.size() - std::min<uint64_t>(at, text.size()));
        if (n == 0) return;
        record();
        text.erase(at, n);
        for (size_t i : done_) {
            for (uint64_t* p : {&carets.items[i].anchor, &carets.items[i].head}) {
                if (*p >= at + n) *p -= n;
                else if (*p >= at) *p = at;
            }
        }
    }
    void insert(uint64_t at, const std::string& bytes) {
        if (bytes.empty()) return;
        record();
        text.insert(at, bytes);
        for (size_t i : done_) {
            for (uint64_t* p : {&carets.items[i].anchor, &carets.items[i].head}) {
                if (*p >= at) *p += bytes.size();
            }
        }
    }

    void each_caret(const std::function<void(Caret&, size_t)>& step) {
        carets.clamp_to(text.size());
        std::vector<size_t> order(carets.items.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return carets.items[a].head > carets.items[b].head; });
        done_.clear();
        for (size_t k = 0; k < order.size(); ++k) {
            floor_ = k + 1 < order.size() ? carets.items[order[k + 1]].end() : 0;
            ceiling_ = UINT64_MAX;
            for (size_t i : done_) ceiling_ = std::min(ceiling_, carets.items[i].start());
            step(carets.items[order[k]], order[k]);
            done_.push_back(order[k]);
        }
        done_.clear();
        carets.normalize_and_dedup();
    }

    // An erase at one caret never reaches past its neighbours.
    uint64_t erase_range(uint64_t a, uint64_t b) {
        a = std::max(a, floor_);
        b = std::min(b, ceiling_);
        if (b > a) erase(a, b - a);
        return std::min(a, b);
    }
    void erase_selection(Caret& c) {
        const uint64_t lo = c.start();
        erase(lo, c.end() - lo);
        c.anchor = c.head = lo;
    }
    void put(Caret& c, const std::string& bytes) {
        insert(c.head, bytes);
        c.head += bytes.size();
        c.anchor = c.head;
    }
    unsigned char byte(uint64_t at) const { return at < text.size() ? static_cast<unsigned char>(text[at]) : 0; }
    uint64_t line_start(uint64_t pos) const {
        const size_t lf = pos == 0 ? std::string::npos : text.rfind('\n', pos - 1);
        return lf == std::string::npos ? 0 : lf + 1;
    }

    void type(const QString& typed) {
        begin(EditController::kTyping, word_text(typed));
        const bool single = typed.size() == 1 && typed.front().unicode() < 256;
        const char ch = single ? static_cast<char>(typed.front().unicode()) : 0;
        const std::string bytes = utf8(typed);
        each_caret([&](Caret& c, size_t) {
            if (single && !c.has_selection() && Brackets::is_closer(ch) && Brackets::should_skip_over(ch, byte(c.head))) {
                c.anchor = c.head = c.head + 1;
                return;
            }
            if (single) {
                const auto action = Brackets::opener_action(ch, c.head > 0 ? byte(c.head - 1) : 0);
                if (action.pair) {
                    if (!c.has_selection()) {
                        insert(c.head, std::string{action.opener, action.closer});
                        c.anchor = c.head = c.head + 1;
                    } else {
                        const uint64_t lo = c.start(), hi = c.end();
                        insert(hi, std::string(1, action.closer));
                        insert(lo, std::string(1, action.opener));
                        c.anchor = lo + 1;
                        c.head = hi + 1;
                    }
                    return;
                }
            }
            if (c.has_selection()) erase_selection(c);
            put(c, bytes);
        });
    }

    void backspace() {
        begin(EditController::kDeleteBackward);
        each_caret([&](Caret& c, size_t) {
            if (c.has_selection()) return erase_selection(c);
            const uint64_t h = c.head;
            if (h == 0) return;
            if (h < text.size() && Brackets::is_empty_pair(byte(h - 1), byte(h))) {
                c.anchor = c.head = erase_range(h - 1, h + 1);
                return;
            }
            uint64_t k = 1;
            while (k <= std::min<uint64_t>(h, 4) && is_continuation(byte(h - k))) ++k;
            if (k > std::min<uint64_t>(h, 4)) k = 1;
            c.anchor = c.head = erase_range(h - k, h);
        });
    }

    void delete_forward() {
        begin(EditController::kDeleteForward);
        each_caret([&](Caret& c, size_t) {
            if (c.has_selection()) return erase_selection(c);
            if (c.head >= text.size()) return;
            // Delete takes the grapheme cluster after the caret; the step is
            // the caret-step function's own (tested on its own).
            const editor::PieceTable table(text);
            erase_range(c.head, next_cluster_stop(table, segmenter, c.head));
        });
    }

    static bool space(unsigned char b) { return b == ' ' || b == '\t' || b == '\n'; }

    void delete_word_backward() {
        begin(EditController::kDeleteBackward);
        each_caret([&](Caret& c, size_t) {
            if (c.has_selection()) return erase_selection(c);
            uint64_t p = c.head;
            while (p > 0 && (byte(p - 1) == ' ' || byte(p - 1) == '\t')) --p;
            while (p > 0 && !space(byte(p - 1))) --p;
            c.anchor = c.head = erase_range(p, c.head);
        });
    }

    void delete_word_forward() {
        begin(EditController::kDeleteForward);
        each_caret([&](Caret& c, size_t) {
            if (c.has_selection()) return erase_selection(c);
            uint64_t p = c.head;
            while (p < text.size() && (byte(p) == ' ' || byte(p) == '\t')) ++p;
            while (p < text.size() && !space(byte(p))) ++p;
            erase_range(c.head, p);
        });
    }

    void newline() {
        begin(EditController::kOtherEdit);
        each_caret([&](Caret& c, size_t) {
            if (c.has_selection()) erase_selection(c);
            const uint64_t ls = line_start(c.head);
            uint64_t e = ls;
            while (e < c.head && (byte(e) == ' ' || byte(e) == '\t')) ++e;
            put(c, "\n" + text.substr(ls, e - ls));
        });
    }

    void tab() {
        begin(EditController::kOtherEdit);
        each_caret([&](Caret& c, size_t) {
            if (c.has_selection()) erase_selection(c);
            if (indent.kind == IndentStyle::TabBehavior::Tabs) return put(c, "\t");
            const uint64_t ls = line_start(c.head);
            const int col = TextHitTest::visual_col_of_position(text.substr(ls, c.head - ls), c.head - ls, indent.width);
            put(c, std::string(static_cast<size_t>(indent.width - col % indent.width), ' '));
        });
    }

    void copy() {
        std::string out;
        bool any = false;
        for (const Caret& c : carets.items) {
            if (!c.has_selection()) continue;
            if (any) out += '\n';
            any = true;
            out += text.substr(c.start(), c.end() - c.start());
        }
        if (!any) {
            const uint64_t h = std::min<uint64_t>(carets.primary().head, text.size());
            const uint64_t ls = line_start(h);
            const size_t lf = text.find('\n', h);
            out = text.substr(ls, lf == std::string::npos ? std::string::npos : lf + 1 - ls);
        }
        if (!out.empty()) clipboard_expected = out;
    }

    void cut() {
        copy();
        begin(EditController::kOtherEdit);
        each_caret([&](Caret& c, size_t) {
            if (c.has_selection()) erase_selection(c);
        });
    }

    void paste(const std::string& clip) {
        if (clip.empty()) return;
        begin(EditController::kOtherEdit);
        std::vector<std::string> lines(1);
        for (char ch : clip) {
            if (ch == '\n') {
                lines.emplace_back();
            } else {
                lines.back().push_back(ch);
            }
        }
        carets.clamp_to(text.size());
        const bool per_caret = carets.items.size() >= 2 && lines.size() == carets.items.size();
        each_caret([&](Caret& c, size_t i) {
            if (c.has_selection()) erase_selection(c);
            put(c, per_caret ? lines[i] : clip);
        });
    }

    void replace_ranges(std::vector<editor::Range> ranges, const std::string& with) {
        begin(EditController::kOtherEdit);
        std::sort(ranges.begin(), ranges.end(), [](auto& a, auto& b) { return a.start > b.start; });
        uint64_t limit = text.size(), caret = 0;
        for (const editor::Range& r : ranges) {
            const uint64_t s = std::min(r.start, limit);
            const uint64_t e = std::clamp(r.end, s, limit);
            erase(s, e - s);
            insert(s, with);
            caret = s + with.size();
            limit = s;
        }
        carets.items.assign(1, Caret::at(caret));
    }

    void paste_at(uint64_t offset, const std::string& bytes) {
        begin(EditController::kOtherEdit);
        insert(std::min<uint64_t>(offset, text.size()), bytes);
    }

    void select_all() {
        carets.items.assign(1, Caret::spanning(0, text.size()));
        moved();
    }

    void history(bool undoing) {
        std::vector<State>& from = undoing ? undo_stack : redo_stack;
        std::vector<State>& to = undoing ? redo_stack : undo_stack;
        if (from.empty()) return;
        to.push_back({text, carets.items});
        text = from.back().text;
        carets.items = from.back().carets;
        from.pop_back();
        carets.clamp_to(text.size());
        moved();
        step_open_ = false;
    }

private:
    void record() {
        if (step_open_) return;
        undo_stack.push_back(before_);
        redo_stack.clear();
        step_open_ = true;
    }

    uint32_t last_kind_ = 0;
    bool last_word_ = false;
    bool step_open_ = false;
    State before_;
    std::vector<size_t> done_;
    uint64_t floor_ = 0;
    uint64_t ceiling_ = UINT64_MAX;
};

class Runner {
public:
    explicit Runner(uint32_t seed) : rng_(seed), controller_(&doc_, &view_carets_) {
        controller_.apply_indent_config(false, IndentStyle::TabBehavior::Spaces, 4);
        std::string start;
        const int n = pick(0, 120);
        for (int i = 0; i < n; ++i) start += utf8(piece());
        doc_.replace_all(start);
        model_.text = start;
        first_ = start;
    }

    void run(int commands) {
        for (int i = 0; i < commands; ++i) {
            const std::string before = describe();
            const std::string what = step();
            ASSERT_EQ(doc_text(), model_.text) << "after command " << i << ": " << what << " on " << before;
            ASSERT_EQ(spans(view_carets_.items), spans(model_.carets.items)) << "after command " << i << ": " << what;
        }
        const std::string last = doc_text();
        size_t undone = 0;
        while (doc_.can_undo()) {
            controller_.undo();
            model_.history(true);
            ASSERT_EQ(spans(view_carets_.items), spans(model_.carets.items)) << "undo " << undone;
            ++undone;
        }
        EXPECT_EQ(doc_text(), first_);
        EXPECT_EQ(model_.text, first_);
        EXPECT_EQ(undone, model_.redo_stack.size());
        while (doc_.can_redo()) controller_.redo();
        EXPECT_EQ(doc_text(), last);
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    QString piece() {
        static const char* const kPieces[] = {"a",  "b",  "Z",  "_",  "1", " ",  " ",  "\t", "\n", "(",
                                              ")",  "[",  "]",  "{",  "}", "\"", "'",  "xy", "x y",
                                              "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"};
        return QString::fromUtf8(kPieces[pick(0, std::size(kPieces) - 1)]);
    }
    std::string doc_text() const { return doc_.table.substr(0, doc_.table.size()); }
    static std::vector<std::pair<uint64_t, uint64_t>> spans(const std::vector<Caret>& items) {
        std::vector<std::pair<uint64_t, uint64_t>> out;
        for (const Caret& c : items) out.emplace_back(c.anchor, c.head);
        return out;
    }
    std::string describe() const {
        std::string out = "\"" + model_.text + "\" carets";
        for (const Caret& c : model_.carets.items) out += " " + std::to_string(c.anchor) + ":" + std::to_string(c.head);
        return out;
    }
    uint64_t offset() { return static_cast<uint64_t>(pick(0, static_cast<int>(model_.text.size()))); }

    void place_carets() {
        std::vector<Caret> items;
        const int n = pick(1, 5);
        for (int i = 0; i < n; ++i) {
            const uint64_t head = offset();
            items.push_back(pick(0, 2) == 0 ? Caret::spanning(offset(), head) : Caret::at(head));
        }
        view_carets_.items = items;
        model_.carets.items = items;
    }

    std::string step() {
        // Keep the text small: long texts mostly shrink.
        const bool big = model_.text.size() > 1500;
        const int roll = pick(0, 99);
        if (roll < 30) {
            const QString typed = piece();
            controller_.type_text(typed);
            model_.type(typed);
            return "type " + utf8(typed);
        }
        if (roll < 40) {
            place_carets();
            if (pick(0, 1) == 0) {
                controller_.on_caret_moved_externally();
                model_.moved();
            }
            return "carets";
        }
        if (roll < 47 || (big && roll < 70)) {
            controller_.backspace();
            model_.backspace();
            return "backspace";
        }
        if (roll < 52) {
            controller_.delete_forward();
            model_.delete_forward();
            return "delete";
        }
        if (roll < 55 || (big && roll < 80)) {
            controller_.delete_word_backward();
            model_.delete_word_backward();
            return "delete word backward";
        }
        if (roll < 58) {
            controller_.delete_word_forward();
            model_.delete_word_forward();
            return "delete word forward";
        }
        if (roll < 62) {
            controller_.insert_newline();
            model_.newline();
            return "newline";
        }
        if (roll < 65) {
            if (pick(0, 3) == 0) {
                const auto kind = pick(0, 1) ? IndentStyle::TabBehavior::Tabs : IndentStyle::TabBehavior::Spaces;
                const int width = pick(0, 1) ? 2 : 4;
                controller_.apply_indent_config(false, kind, width);
                model_.indent = {kind, width};
            }
            controller_.insert_tab();
            model_.tab();
            return "tab";
        }
        if (roll < 69) {
            controller_.copy();
            model_.copy();
            EXPECT_EQ(clipboard(), QString::fromUtf8(model_.clipboard_expected.c_str()));
            return "copy";
        }
        if (roll < 72) {
            controller_.cut();
            model_.cut();
            EXPECT_EQ(clipboard(), QString::fromUtf8(model_.clipboard_expected.c_str()));
            return "cut";
        }
        if (roll < 77) {
            if (pick(0, 2) == 0 || clipboard().size() > 200) {
                QString clip;
                const int n = pick(0, 8);
                for (int i = 0; i < n; ++i) clip += piece();
                QGuiApplication::clipboard()->setText(clip, QClipboard::Clipboard);
                model_.clipboard_expected = utf8(clip);
            }
            const std::string clip = utf8(clipboard());
            controller_.paste();
            model_.paste(clip);
            return "paste";
        }
        if (roll < 87) {
            const bool undoing = pick(0, 2) != 0;
            undoing ? controller_.undo() : controller_.redo();
            model_.history(undoing);
            return undoing ? "undo" : "redo";
        }
        if (roll < 90) {
            controller_.select_all();
            model_.select_all();
            return "select all";
        }
        if (roll < 95) {
            std::vector<editor::Range> ranges;
            const int n = pick(1, 3);
            for (int i = 0; i < n; ++i) {
                const uint64_t a = offset(), b = offset();
                ranges.push_back({std::min(a, b), std::max(a, b)});
            }
            const QString with = pick(0, 1) ? piece() : QString();
            controller_.replace_ranges(ranges, with);
            model_.replace_ranges(ranges, utf8(with));
            return "replace ranges";
        }
        const uint64_t at = offset();
        const QString with = piece();
        controller_.paste_text_at(at, with);
        model_.paste_at(at, utf8(with));
        return "paste at";
    }

    static QString clipboard() { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); }

    std::mt19937 rng_;
    editor::Document doc_;
    CaretSet view_carets_;
    EditController controller_;
    Model model_;
    std::string first_;
};

TEST(EditControllerModel, RandomCommandsMatchAStringModelAndUndoToTheStart) {
    for (const uint32_t seed : {11u, 29u, 4242u}) {
        SCOPED_TRACE(seed);
        Runner runner(seed);
        runner.run(4000);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace zun_app
