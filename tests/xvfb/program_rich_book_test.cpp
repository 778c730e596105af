// bin/zun opening a book as a user does, on a virtual X server: a bundle
// tree whose PlugIns folder holds the book fixture (a rich-format reader and
// writer of books the test writes as a script), the book given on the
// command line, text typed into the paper with xdotool and Ctrl+S, and the
// typed text found in the file the plug-in wrote.
#include <QTemporaryDir>

#include <filesystem>
#include <string>
#include <system_error>

#include "book_script.h"
#include "plugin_staging.h"
#include "program_session.h"

namespace {

namespace fs = std::filesystem;
using zun_test::qpath;

class ProgramRichBookTest : public zun_test::ProgramSession {
protected:
    // bin/zun beside PlugIns/ holding the book fixture; the program's path.
    QString make_bundle() {
        return ProgramSession::make_bundle(QFile::encodeName(bundle_.path()).toStdString(),
                                           {ZUN_FIXTURE_RICH_BOOK_EPUB_PLUGIN});
    }
    void start_bundle(const QString& program, const QStringList& arguments) { start_program(program, arguments); }

    QTemporaryDir bundle_{QStringLiteral(ZUN_BUNDLE_SCRATCH) + "/rich-bundle-XXXXXX"};
};

TEST_F(ProgramRichBookTest, TextTypedIntoABookAndCtrlSReachTheFile) {
    ASSERT_TRUE(bundle_.isValid());
    zun_test::BookScript book;
    for (int i = 1; i <= 9; ++i) {
        book.chapter(QStringLiteral("Глава %1").arg(i));
        book.text(QStringLiteral("<h2>Глава %1</h2><p>Жили-были старик со старухой 🐟 שלום 漢字.</p>").arg(i));
    }
    const fs::path file = work.write("tales.epub", book.bytes().toStdString());
    const std::string before = ScratchDir::read(file);

    ASSERT_NO_FATAL_FAILURE(start_bundle(make_bundle(), {"tales.epub"}));
    const QString window = window_titled("^tales\\.epub — Zun$");
    ASSERT_FALSE(window.isEmpty()) << output();
    click_into(window);
    type(window, "typed by xdotool ");
    // The title marks the tab as edited once the keys reached the paper.
    ASSERT_FALSE(window_titled("^tales\\.epub\\* — Zun$", 60000).isEmpty()) << output();
    EXPECT_EQ(ScratchDir::read(file), before) << "nothing is written before Ctrl+S";

    keys(window, {"ctrl+s"});
    EXPECT_TRUE(wait_for([&] { return ScratchDir::read(file).find("typed by xdotool ") != std::string::npos; }, 60000))
        << output();
    const std::string saved = ScratchDir::read(file);
    EXPECT_NE(saved.find("Жили-были старик"), std::string::npos) << "the book's own text is written back";
    EXPECT_FALSE(window_titled("^tales\\.epub — Zun$", 60000).isEmpty()) << "saved, the tab is clean";
}

}  // namespace
