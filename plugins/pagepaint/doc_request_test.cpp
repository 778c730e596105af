// Answers of the document scheme, their headers and the entry address; the
// asset content types; the policy element put into an entry page; and the
// opening of a served file, which must never block or follow a swapped link.
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "asset_content_type.h"
#include "doc_request.h"
#include "policy_meta.h"
#include "scratch_dir.h"
#include "served_file.h"

namespace fs = std::filesystem;
using Headers = QList<QPair<QByteArray, QByteArray>>;

namespace {

const QByteArray kPolicy =
    "default-src 'none'; img-src 'self' data:; media-src 'self' data:; form-action 'none'; base-uri 'none'";

class DocRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = scratch_.path() / "книга";
        fs::create_directories(folder_ / "img");
        std::ofstream(folder_ / "img" / "pic.png", std::ios::binary) << "\x89PNG";
        std::ofstream(folder_ / "notes.txt") << "notes";
        std::ofstream(scratch_.path() / "secret.txt") << "secret";
        doc_.html = "<!DOCTYPE html><p>Привет, мир — שלום — 你好 😀</p>";
        doc_.folder = QFile::decodeName(folder_.c_str());
        doc_.entry = QStringLiteral("Отчёт 2024.html");
        doc_.csp = kPolicy;
    }

    ScratchDir scratch_;
    fs::path folder_;
    WebDocument doc_;
};

TEST_F(DocRequestTest, EntryFromMemoryFilesFromTheFolderRefusalsAsStatuses) {
    const QByteArray pic = QFile::encodeName(QString::fromStdString(fs::canonical(folder_ / "img/pic.png").string()));
    struct Case {
        QByteArray method;
        QString path;
        int status;
        QByteArray content_type;
        bool entry_body;
        QByteArray file;
    };
    const Case cases[] = {
        {"GET", "%D0%9E%D1%82%D1%87%D1%91%D1%82%202024.html", 200, "text/html; charset=utf-8", true, {}},
        {"GET", "%D0%9E%D1%82%D1%87%D1%91%D1%82%202024.html?v=3#part", 200, "text/html; charset=utf-8", true, {}},
        {"GET", QStringLiteral("Отчёт 2024.html"), 200, "text/html; charset=utf-8", true, {}},
        {"GET", "img/pic.png", 200, "image/png", false, pic},
        {"GET", "img%2Fpic.png?x", 200, "image/png", false, pic},
        {"GET", "notes.txt", 200, "text/plain", false, {}},
        {"GET", "missing.png", 404, {}, false, {}},
        {"GET", "..%2Fsecret.txt", 404, {}, false, {}},
        {"GET", "img/../../secret.txt", 404, {}, false, {}},
        {"GET", "%zz", 404, {}, false, {}},
        {"POST", "img/pic.png", 405, {}, false, {}},
        {"get", "img/pic.png", 405, {}, false, {}},
        {"HEAD", "%D0%9E%D1%82%D1%87%D1%91%D1%82%202024.html", 405, {}, false, {}},
    };
    for (const Case& c : cases) {
        const pagepaint::DocResponse r = pagepaint::serve_doc_request(doc_, c.method, c.path);
        SCOPED_TRACE(c.method.toStdString() + " " + c.path.toStdString());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.reason, c.status == 200 ? "OK" : c.status == 404 ? "Not Found" : "Method Not Allowed");
        EXPECT_EQ(r.content_type, c.content_type);
        EXPECT_EQ(r.body, c.entry_body ? doc_.html : QByteArray());
        if (!c.file.isEmpty()) {
            EXPECT_EQ(r.file_path, c.file);
        }
        if (c.status != 200) {
            EXPECT_TRUE(r.file_path.isEmpty());
        }
    }
}

TEST_F(DocRequestTest, ADocumentWithoutAFolderServesItsEntryOnly) {
    WebDocument untitled = doc_;
    untitled.folder.clear();
    untitled.entry = QStringLiteral("untitled.html");
    EXPECT_EQ(pagepaint::serve_doc_request(untitled, "GET", "untitled.html").status, 200);
    EXPECT_EQ(pagepaint::serve_doc_request(untitled, "GET", "img/pic.png").status, 404);
    EXPECT_EQ(pagepaint::serve_doc_request(untitled, "GET", "untitled.html/../img/pic.png").status, 404);
}

TEST_F(DocRequestTest, EveryAnswerCarriesThePolicyNosniffAndNoStore) {
    const pagepaint::DocResponse post = pagepaint::serve_doc_request(doc_, "POST", "notes.txt");
    EXPECT_EQ(pagepaint::doc_response_headers(doc_, post),
              (Headers{{"Content-Security-Policy", kPolicy}, {"X-Content-Type-Options", "nosniff"},
                       {"Cache-Control", "no-store"}}));
    const pagepaint::DocResponse entry = pagepaint::serve_doc_request(doc_, "GET", "Отчёт 2024.html");
    EXPECT_EQ(pagepaint::doc_response_headers(doc_, entry),
              (Headers{{"Content-Type", "text/html; charset=utf-8"},
                       {"Content-Security-Policy", kPolicy},
                       {"X-Content-Type-Options", "nosniff"},
                       {"Cache-Control", "no-store"}}));
    // After the view is gone its requests are answered from the empty document.
    const pagepaint::DocResponse gone = pagepaint::serve_doc_request(pagepaint::kGone, "GET", "untitled.html");
    EXPECT_EQ(gone.status, 404);
    EXPECT_EQ(pagepaint::doc_response_headers(pagepaint::kGone, gone),
              (Headers{{"Content-Security-Policy", "default-src 'none'"}, {"X-Content-Type-Options", "nosniff"},
                       {"Cache-Control", "no-store"}}));
}

TEST(DocEntryUrl, PercentEncodesEverythingButUnreservedCharacters) {
    struct Case {
        QString entry;
        QByteArray url;
    };
    const Case cases[] = {
        {"page.html", "zun-doc://doc/page.html"},
        {"a b.html", "zun-doc://doc/a%20b.html"},
        {"sub/x.html", "zun-doc://doc/sub%2Fx.html"},
        {"~a-b_c.d", "zun-doc://doc/~a-b_c.d"},
        {"日本.html", "zun-doc://doc/%E6%97%A5%E6%9C%AC.html"},
        {"ملف#1?.html", "zun-doc://doc/%D9%85%D9%84%D9%81%231%3F.html"},
    };
    for (const Case& c : cases) {
        const QUrl url = pagepaint::doc_entry_url(pagepaint::kDocPrefix, c.entry);
        EXPECT_EQ(url.toEncoded(), c.url) << c.entry.toStdString();
        // The request the page makes for it is the entry again.
        const QString rest = QString::fromLatin1(url.toEncoded().mid(pagepaint::kDocPrefix.size()));
        WebDocument doc;
        doc.entry = c.entry;
        doc.html = "<p>x</p>";
        EXPECT_EQ(pagepaint::serve_doc_request(doc, "GET", rest).body, doc.html) << c.entry.toStdString();
    }
}

TEST(AssetContentType, BySuffixCaseSensitive) {
    const std::pair<const char*, const char*> cases[] = {
        {"markdown-it.min.js", "text/javascript; charset=utf-8"},
        {"mermaid.esm.min.mjs", "text/javascript; charset=utf-8"},
        {"preview.css", "text/css; charset=utf-8"},
        {"page.html", "text/html; charset=utf-8"},
        {"PAGE.HTML", "application/octet-stream"},
        {"x.JS", "application/octet-stream"},
        {"picture.png", "application/octet-stream"},
        {"js", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(pagepaint::asset_content_type(name), type) << name;
}

TEST(PolicyMeta, GoesAfterALeadingDoctypeAndIsEscaped) {
    const QByteArray meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'\">";
    struct Case {
        QByteArray html;
        QByteArray policy;
        QByteArray expected;
    };
    const Case cases[] = {
        {"<!DOCTYPE html><html>", "default-src 'none'", "<!DOCTYPE html>" + meta + "<html>"},
        {"<!doctype html>\n<p>", "default-src 'none'", "<!doctype html>" + meta + "\n<p>"},
        {"\xEF\xBB\xBF  <!DocType html><p>", "default-src 'none'", "\xEF\xBB\xBF  <!DocType html>" + meta + "<p>"},
        {"\xEF\xBB\xBF<p>", "default-src 'none'", "\xEF\xBB\xBF" + meta + "<p>"},
        {"<html><!DOCTYPE html>", "default-src 'none'", meta + "<html><!DOCTYPE html>"},
        {"<!DOCTYPE html", "default-src 'none'", meta + "<!DOCTYPE html"},
        {"", "default-src 'none'", meta},
        {"<p>", "a \"b\" <c> & d",
         "<meta http-equiv=\"Content-Security-Policy\" content=\"a &quot;b&quot; &lt;c&gt; &amp; d\"><p>"},
    };
    for (const Case& c : cases) EXPECT_EQ(pagepaint::with_policy_meta(c.html, c.policy), c.expected) << c.html.data();
}

TEST(ServedFile, OpensRegularFilesOnlyAndNeverBlocks) {
    ScratchDir scratch;
    const fs::path file = scratch.write("данные.bin", std::string(100000, 'z') + "\r\nend");
    const fs::path canonical = fs::canonical(file);
    std::unique_ptr<QFile> opened = pagepaint::open_served_file(QByteArray::fromStdString(canonical.string()));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->size(), 100005);
    EXPECT_TRUE(opened->readAll().endsWith("\r\nend"));

    EXPECT_EQ(pagepaint::open_served_file(QByteArray::fromStdString(scratch.path().string())), nullptr);
    EXPECT_EQ(pagepaint::open_served_file(QByteArray::fromStdString((scratch.path() / "missing").string())), nullptr);

    // A FIFO swapped in after the path was resolved: refused at once, with no
    // writer on the other end.
    const fs::path fifo = scratch.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto attempt = std::async(std::launch::async,
                              [&] { return pagepaint::open_served_file(QByteArray::fromStdString(fifo.string())); });
    if (attempt.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        const int writer = ::open(fifo.c_str(), O_WRONLY);  // lets the blocked open return
        ADD_FAILURE() << "opening a FIFO blocked";
        attempt.wait();
        ::close(writer);
    } else {
        EXPECT_EQ(attempt.get(), nullptr);
    }

    // A link swapped in for a resolved file leads elsewhere: refused.
    const fs::path outside = scratch.write("outside.txt", "secret");
    fs::remove(canonical);
    fs::create_symlink(outside, canonical);
    EXPECT_EQ(pagepaint::open_served_file(QByteArray::fromStdString(canonical.string())), nullptr);
}

}  // namespace
