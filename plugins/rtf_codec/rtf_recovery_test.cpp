// The recovery channel as one table of refusals and outcomes, the round trip
// a real editing session makes (write, read back, edit, diff, apply), and
// allocation failures.
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/patch/text_patch.h"
#include "plugin_alloc.h"
#include "rtf_codec.h"
#include "rtf_fixture.h"
#include "richtext/rtf_writer.h"

namespace {

const unsigned char* bytes_of(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// A document of about `size` bytes of RTF: headings, paragraphs in several
// scripts, lists and a quote.
QString document_html(size_t size) {
    QString html;
    for (int n = 0; size_t(html.size()) * 2 < size; ++n) {
        html += QStringLiteral("<h2>Глава %1</h2><p>Paragraph %1 with <b>bold</b>, <i>курсив</i>, 漢字かな 😀 "
                               "and שלום עולם, word%1 end.</p><ul><li>item %1</li></ul>"
                               "<blockquote>quote %1</blockquote>")
                    .arg(n);
    }
    return html;
}

// The file as the writer made it from `html`.
std::string written(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    return richtext::qdoc_to_rtf(document).toStdString();
}

// What the host hands back after reading `rtf`: the read HTML loaded into a
// document and serialised again, with `edit` applied first.
std::string host_html(const std::string& rtf, const std::function<void(QTextDocument&)>& edit = {}) {
    EditorRichResult read;
    EXPECT_EQ(rtf_codec::rtf_rich_read(bytes_of(rtf), rtf.size(), &read), EDITOR_OK);
    QTextDocument document;
    document.setHtml(QString::fromUtf8(reinterpret_cast<const char*>(read.text), qsizetype(read.text_len)));
    read.free_result(&read);
    if (edit) edit(document);
    return document.toHtml().toStdString();
}

std::string diff_payload(const std::string& base, const std::string& html) {
    rtf_fixture::HostDocument host(html);
    EditorBuffer out;
    EXPECT_EQ(rtf_codec::rtf_recovery_diff(bytes_of(base), base.size(), host.get(), &out), EDITOR_OK);
    std::string payload(reinterpret_cast<const char*>(out.data), out.size);
    EXPECT_EQ(out.capacity, out.size);
    out.free(&out);
    return payload;
}

std::string read_text(const std::string& rtf) {
    EditorRichResult read;
    if (rtf_codec::rtf_rich_read(bytes_of(rtf), rtf.size(), &read) != EDITOR_OK) return "(refused)";
    std::string text(reinterpret_cast<const char*>(read.text), read.text_len);
    read.free_result(&read);
    return text;
}

struct Applied {
    int code = 0;
    std::string text;
    size_t unplaced = SIZE_MAX;
};

Applied apply(const std::string& base, const std::string& payload) {
    Applied result;
    EditorRichResult out;
    result.code = rtf_codec::rtf_recovery_apply(bytes_of(base), base.size(), bytes_of(payload), payload.size(), &out,
                                                &result.unplaced);
    if (result.code == EDITOR_OK) {
        result.text.assign(reinterpret_cast<const char*>(out.text), out.text_len);
        out.free_result(&out);
    }
    return result;
}

std::string replace_once(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

void replace_word(QTextDocument& document, const QString& from, const QString& to) {
    QTextCursor cursor = document.find(from);
    ASSERT_FALSE(cursor.isNull());
    cursor.insertText(to);
}

TEST(RtfRecoveryTest, AnUnchangedDocumentGivesAPatchWithoutHunks) {
    const std::string base = written(document_html(20000));
    const std::string payload = diff_payload(base, host_html(base));
    EXPECT_EQ(payload, std::string(1, '\x01') + editor::patch::encode({}));
    const Applied applied = apply(base, payload);
    ASSERT_EQ(applied.code, EDITOR_OK);
    EXPECT_EQ(applied.text, read_text(base));
}

TEST(RtfRecoveryTest, AOneWordEditInAMegabyteIsASmallPatchThatBringsTheEditBack) {
    const std::string base = written(document_html(1 << 20));
    ASSERT_GE(base.size(), size_t(1) << 20);
    const std::string edited_html =
        host_html(base, [](QTextDocument& d) { replace_word(d, "word777 ", "слово😀 "); });
    const std::string payload = diff_payload(base, edited_html);
    EXPECT_LE(payload.size(), 1024u);
    EXPECT_EQ(payload[0], '\x01');
    EXPECT_EQ(payload.substr(1, 4), "ZPH1");

    const Applied applied = apply(base, payload);
    ASSERT_EQ(applied.code, EDITOR_OK);
    EXPECT_NE(applied.text.find("слово😀 end."), std::string::npos);
    EXPECT_EQ(applied.text.find("word777 "), std::string::npos);

    // Changed on disk away from the edit, the patch still applies.
    const std::string elsewhere = replace_once(base, "Paragraph 3 with", "Paragraph three with");
    const Applied moved = apply(elsewhere, payload);
    ASSERT_EQ(moved.code, EDITOR_OK);
    EXPECT_NE(moved.text.find("слово😀 end."), std::string::npos);
    EXPECT_NE(moved.text.find("Paragraph three with"), std::string::npos);

    // Changed where the hunk lies: the hunk's index, and nothing read.
    const std::string clash = replace_once(base, "word777 end", "WORD777 end");
    const Applied refused = apply(clash, payload);
    EXPECT_EQ(refused.code, EDITOR_ERR_PATCH_MISMATCH);
    EXPECT_EQ(refused.unplaced, 0u);
}

TEST(RtfRecoveryTest, RefusalsAndTheFailingHunksIndex) {
    const std::string base = "{\\rtf1 \\pard\\plain one two three four five\\par\n}\n";
    auto hunk = [&](const std::string& removed, const std::string& inserted) {
        const size_t at = base.find(removed);
        return editor::patch::Hunk{at, base.substr(at - 2, 2), removed, inserted, base.substr(at + removed.size(), 2)};
    };
    auto payload_of = [](std::vector<editor::patch::Hunk> hunks) {
        return std::string(1, '\x01') + editor::patch::encode(hunks);
    };
    const std::string three = payload_of({hunk("one", "1"), hunk("three", "3"), hunk("five", "5")});

    struct Case {
        const char* name;
        std::string base;
        std::string payload;
        int code;
        size_t unplaced;  // SIZE_MAX: left alone
        const char* text;  // in the read result
    };
    const Case cases[] = {
        {"three hunks apply", base, three, EDITOR_OK, SIZE_MAX, ">1 two 3 four 5<"},
        {"the second hunk's place changed", replace_once(base, "three", "THREE"), three, EDITOR_ERR_PATCH_MISMATCH, 1,
         nullptr},
        {"the last hunk's place changed", replace_once(base, "five", "5ive"), three, EDITOR_ERR_PATCH_MISMATCH, 2,
         nullptr},
        {"version byte 0x02", base, std::string(1, '\x02') + three.substr(1), EDITOR_ERR_INVALID, SIZE_MAX, nullptr},
        {"an empty payload", base, "", EDITOR_ERR_INVALID, SIZE_MAX, nullptr},
        {"a payload of the version byte alone", base, "\x01", EDITOR_ERR_INVALID, SIZE_MAX, nullptr},
        {"an undecodable payload", base, three.substr(0, three.size() - 1), EDITOR_ERR_INVALID, SIZE_MAX, nullptr},
        {"a base that is not RTF", "<html>one two three four five</html>", three, EDITOR_ERR_INVALID, SIZE_MAX,
         nullptr},
        {"a patch that turns the base into something else", base,
         payload_of({editor::patch::Hunk{0, "", "{\\rtf1", "<html>", ""}}), EDITOR_ERR_INVALID, SIZE_MAX, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Applied applied = apply(c.base, c.payload);
        EXPECT_EQ(applied.code, c.code);
        EXPECT_EQ(applied.unplaced, c.unplaced);
        if (c.text) EXPECT_NE(applied.text.find(c.text), std::string::npos) << applied.text;
    }

    EditorRichResult out;
    std::memset(&out, 0x5a, sizeof out);
    EXPECT_EQ(rtf_codec::rtf_recovery_apply(bytes_of(base), base.size(), bytes_of(three), three.size(), &out, nullptr),
              EDITOR_ERR_INVALID);
    EXPECT_EQ(out.text, nullptr);
    size_t unplaced = 0;
    EXPECT_EQ(rtf_codec::rtf_recovery_apply(bytes_of(base), base.size(), nullptr, 0, &out, &unplaced),
              EDITOR_ERR_INVALID);
    EXPECT_EQ(rtf_codec::rtf_recovery_apply(bytes_of(base), base.size(), bytes_of(three), three.size(), nullptr,
                                            &unplaced),
              EDITOR_ERR_INVALID);

    rtf_fixture::HostDocument host("<p>x</p>");
    EditorBuffer buffer;
    const std::string not_rtf = "plain text";
    EXPECT_EQ(rtf_codec::rtf_recovery_diff(bytes_of(not_rtf), not_rtf.size(), host.get(), &buffer),
              EDITOR_ERR_INVALID);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(rtf_codec::rtf_recovery_diff(bytes_of(base), base.size(), nullptr, &buffer), EDITOR_ERR_INVALID);
    EXPECT_EQ(rtf_codec::rtf_recovery_diff(bytes_of(base), base.size(), host.get(), nullptr), EDITOR_ERR_INVALID);
}

// Every allocation of an apply and of a diff failing in turn: out of memory
// with the output released (LeakSanitizer checks the rest at exit), until
// the call needs no more and succeeds.
TEST(RtfRecoveryTest, AFailingAllocationReleasesTheOutput) {
    const std::string base = written("<p>Привет <img src=\"rtf:img_1\"/> мир</p>");
    rtf_fixture::HostDocument host("<p>Привет, мир</p>");
    const std::string payload = diff_payload(base, host.html);
    for (uint64_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        zun_plugin::fail_allocation_at(n);
        EditorRichResult out;
        size_t unplaced = 0;
        const int code = rtf_codec::rtf_recovery_apply(bytes_of(base), base.size(), bytes_of(payload), payload.size(),
                                                       &out, &unplaced);
        zun_plugin::fail_allocation_at(0);
        if (code == EDITOR_OK) {
            out.free_result(&out);
            break;
        }
        ASSERT_EQ(code, EDITOR_ERR_NO_MEMORY);
        EXPECT_EQ(out.text, nullptr);
        EXPECT_EQ(out.free_result, nullptr);
        ASSERT_LT(n, 100u);
    }
    zun_plugin::fail_allocation_at(1);
    EditorBuffer buffer;
    EXPECT_EQ(rtf_codec::rtf_recovery_diff(bytes_of(base), base.size(), host.get(), &buffer), EDITOR_ERR_NO_MEMORY);
    zun_plugin::fail_allocation_at(0);
    EXPECT_EQ(buffer.data, nullptr);
}

}  // namespace
