// bin/zun on files of gigabytes, as a user opens them: a 2 GiB file of lines
// and a 1 GiB file without a line break show their text in a window titled
// with the file's name, take text typed at the start and at the end, and
// Ctrl+S writes exactly the original with the typed bytes inserted. The
// 2 GiB file truncated elsewhere leaves the program running and its next
// save refused. Edits too large for a recovery record are asked about at
// every quit.
#include <QFile>

#include <fstream>
#include <string>
#include <vector>

#include "program_session.h"

namespace {

using zun_test::qpath;

constexpr uint64_t kGiB = 1ull << 30;
constexpr int kSaveTimeoutMs = 600000;
constexpr int kShowTimeoutMs = 240000;

// `head`, then `size` bytes of `piece` repeated.
void write_repeated(const std::filesystem::path& path, const std::string& piece, uint64_t size,
                    const std::string& head = {}) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << head;
    std::string chunk;
    while (chunk.size() < (8u << 20)) chunk += piece;
    for (uint64_t written = 0; written < size;) {
        const uint64_t n = std::min<uint64_t>(chunk.size(), size - written);
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        written += n;
    }
}

// Whether the file is `prefix`, then `size` bytes of `piece` repeated, then
// `suffix`; `why` says where it differs.
bool holds_inserted(const std::filesystem::path& path, const std::string& prefix, const std::string& piece,
                    uint64_t size, const std::string& suffix, std::string* why) {
    std::error_code ec;
    const uint64_t actual = std::filesystem::file_size(path, ec);
    if (ec || actual != prefix.size() + size + suffix.size()) {
        *why = "size " + std::to_string(actual);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string head(prefix.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    if (head != prefix) {
        *why = "the start is \"" + head + "\"";
        return false;
    }
    std::vector<char> buffer(8u << 20);
    for (uint64_t done = 0; done < size;) {
        const uint64_t n = std::min<uint64_t>(buffer.size(), size - done);
        in.read(buffer.data(), static_cast<std::streamsize>(n));
        for (uint64_t i = 0; i < n; ++i) {
            if (buffer[i] != piece[(done + i) % piece.size()]) {
                *why = "byte " + std::to_string(prefix.size() + done + i) + " differs";
                return false;
            }
        }
        done += n;
    }
    std::string tail(suffix.size(), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    if (tail != suffix) {
        *why = "the end is \"" + tail + "\"";
        return false;
    }
    return true;
}

class ProgramLargeFilesTest : public zun_test::ProgramSession {
protected:
    // The file, the save's new copy beside it and room for the rest of a
    // shared machine; a test skips rather than fill the disk.
    bool room_for(uint64_t size) {
        std::error_code ec;
        const std::filesystem::space_info space = std::filesystem::space(work.path(), ec);
        return !ec && space.available > 2 * size + 4 * kGiB;
    }

    // Opens `name`, checks the title and the text in a screenshot, types
    // `prefix` at the start and `suffix` at the end and saves; waits until
    // the file on disk has its new size.
    void open_type_and_save(const std::string& name, uint64_t original, const std::string& prefix,
                            const std::string& suffix) {
        start({QString::fromStdString(name)});
        QString pattern = QString::fromStdString(name);
        pattern.replace(".", "\\.");
        window_ = window_titled("^" + pattern + " — Zun$", kShowTimeoutMs);
        ASSERT_FALSE(window_.isEmpty()) << "no window is titled with the file\n" << output();

        // The text shows: the editor area of the screenshot holds many marks.
        int marked = 0;
        int height = 0;
        wait_for(
            [&] {
                const QImage shot = screenshot(window_);
                if (shot.isNull()) return false;
                height = shot.height();
                marked = marked_pixels(shot, QRect(shot.width() / 3, 80, shot.width() * 2 / 3 - 20, shot.height() / 2));
                return marked > 800;
            },
            kShowTimeoutMs);
        EXPECT_GT(marked, 800) << "the window shows no text";

        // A click on the status strip gives the window the keyboard and
        // leaves the caret where it is.
        click_into(window_, 60, height - 12);
        keys(window_, {"ctrl+Home"});
        type(window_, QString::fromStdString(prefix));
        keys(window_, {"ctrl+End"});
        type(window_, QString::fromStdString(suffix));
        ASSERT_FALSE(window_titled("^" + pattern + "\\* — Zun$", kShowTimeoutMs).isEmpty())
            << "the typing did not reach the tab\n" << output();
        keys(window_, {"ctrl+s"});
        const std::filesystem::path path = work.path(name);
        const uint64_t expected = original + prefix.size() + suffix.size();
        const bool saved = wait_for(
            [&] {
                std::error_code ec;
                return std::filesystem::file_size(path, ec) == expected &&
                       !window_titled("^" + pattern + " — Zun$", 100).isEmpty();
            },
            kSaveTimeoutMs);
        ASSERT_TRUE(saved) << "Ctrl+S did not write the file\n" << output();
    }

    QString window_;
};

TEST_F(ProgramLargeFilesTest, TwoGibOfLinesShowsTakesTypedTextSavesAndSurvivesATruncation) {
    if (!room_for(2 * kGiB)) GTEST_SKIP() << "not enough free disk space for two copies of a 2 GiB file";
    const std::string line = "The quick brown fox jumps over the lazy dog; Привет, мир; 0123456789 abcdef\n";
    write_repeated(work.path("big.txt"), line, 2 * kGiB);
    open_type_and_save("big.txt", 2 * kGiB, "START ", " END");
    std::string why;
    EXPECT_TRUE(holds_inserted(work.path("big.txt"), "START ", line, 2 * kGiB, " END", &why)) << why;

    // Cut short elsewhere: the program goes on and refuses the next save,
    // made at once, whether or not its watcher has told it yet, rather than
    // writing the old text over the change.
    {
        QFile file(qpath(work.path("big.txt")));
        ASSERT_TRUE(file.resize(4096));
    }
    ASSERT_EQ(program_.state(), QProcess::Running) << output();
    click_into(window_);
    type(window_, "Z");
    keys(window_, {"ctrl+s"});
    QThread::msleep(5000);
    EXPECT_EQ(program_.state(), QProcess::Running) << output();
    std::error_code ec;
    EXPECT_EQ(std::filesystem::file_size(work.path("big.txt"), ec), 4096u) << "the save was not refused";
}

// Edits no recovery record can hold (the whole of a 70 MiB file replaced)
// are never dropped at a quit: Ctrl+Q asks, every time, and Cancel keeps the
// program with its edits.
TEST_F(ProgramLargeFilesTest, EditsTooLargeForARecordAreAskedAboutAtEveryQuit) {
    const std::string line = "Журнал: строка 🙂 of a seventy mebibyte log, שלום\n";
    write_repeated(work.path("seventy.log"), line, uint64_t{70} << 20);
    start({QStringLiteral("seventy.log")});
    window_ = window_titled("^seventy\\.log — Zun$", kShowTimeoutMs);
    ASSERT_FALSE(window_.isEmpty()) << "no window is titled with the file\n" << output();
    click_into(window_);
    keys(window_, {"ctrl+a"});
    type(window_, "x");
    ASSERT_FALSE(window_titled("^seventy\\.log\\* — Zun$", kShowTimeoutMs).isEmpty())
        << "the typing did not reach the tab\n" << output();
    for (int attempt = 0; attempt < 2; ++attempt) {
        keys(window_, {"ctrl+q"});
        const QString question = window_titled("^Unsaved changes$", kShowTimeoutMs);
        ASSERT_FALSE(question.isEmpty()) << "quitting asked nothing (attempt " << attempt << ")\n" << output();
        keys(question, {"Escape"});
        EXPECT_TRUE(wait_for([&] { return window_titled("^Unsaved changes$", 100).isEmpty(); }, kShowTimeoutMs));
        ASSERT_EQ(program_.state(), QProcess::Running) << output();
    }
    EXPECT_EQ(std::filesystem::file_size(work.path("seventy.log")), uint64_t{70} << 20);
}

// The line starts with a word found nowhere else and ends in a blank, so
// that the caret at either end has no word whose occurrences along the
// whole line the view would mark.
TEST_F(ProgramLargeFilesTest, OneGibWithoutALineBreakShowsTakesTypedTextAndSaves) {
    if (!room_for(kGiB)) GTEST_SKIP() << "not enough free disk space for two copies of a 1 GiB file";
    const std::string head = "Начало: ";
    const std::string piece = "lorem ipsum dolor sit amet, consectetur adipiscing elit — שלום ";
    write_repeated(work.path("line.txt"), piece, kGiB - head.size(), head);
    open_type_and_save("line.txt", kGiB, "BEGIN ", " FINISH");
    std::string why;
    EXPECT_TRUE(holds_inserted(work.path("line.txt"), "BEGIN " + head, piece, kGiB - head.size(), " FINISH", &why))
        << why;
}

}  // namespace
