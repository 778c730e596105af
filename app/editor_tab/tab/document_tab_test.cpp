#include "app/editor_tab/tab/document_tab.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "app/help/help_links.h"
#include "editor/recovery/recovery_record.h"
#include "tests/support/stub_document_tab.h"

namespace zun_app {
namespace {

// A tab kind that implements only what it must.
using PlainTab = zun_test::StubDocumentTab;

// A kind with a find UI but no replace UI.
class FindOnlyTab : public PlainTab {
public:
    void show_find() override { ++finds; }
    int finds = 0;
};

TEST(DocumentTab, DefaultsCaptureNothingAndDoNothing) {
    PlainTab tab;
    EXPECT_FALSE(tab.can_recover());
    EXPECT_EQ(tab.capture_recovery(), RecoveryCapture{});
    EXPECT_EQ(tab.capture_recovery().status, RecoveryCapture::kNothingNow);
    EXPECT_EQ(tab.capture_recovery_without_base(), RecoveryCapture{});
    tab.wait_for_recovery_base(5000);  // returns at once
    EXPECT_FALSE(tab.recovery_decision_pending());
    EXPECT_FALSE(tab.is_read_only());
    EXPECT_FALSE(tab.last_save_cancelled());
    EXPECT_TRUE(tab.title.isEmpty());
    tab.show_find();
    tab.show_replace();

    FindOnlyTab finder;
    finder.show_replace();
    finder.show_replace();
    finder.show_find();
    EXPECT_EQ(finder.finds, 3) << "show_replace is show_find where there is no replace UI";
}

// A kind that overrides only capture_recovery gets the same answer without
// a base, since the default forwards.
TEST(DocumentTab, CaptureWithoutBaseForwardsToCapture) {
    class Capturing : public PlainTab {
    public:
        RecoveryCapture capture_recovery() const override {
            RecoveryCapture capture;
            capture.status = RecoveryCapture::kReady;
            capture.kind = "table";
            capture.payload = "diff";
            return capture;
        }
    } tab;
    EXPECT_EQ(tab.capture_recovery_without_base(), tab.capture_recovery());
}

TEST(DocumentTab, RecoveryIdsAreFreshUuidsWithoutBraces) {
    PlainTab first;
    PlainTab second;
    const QRegularExpression form(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    for (const PlainTab* tab : {&first, &second}) {
        const QString& id = tab->recovery_id;
        ASSERT_EQ(id.size(), 36);
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        for (int position : {9, 14, 19, 24}) EXPECT_EQ(id.at(position - 1), QLatin1Char('-'));  // one-based
        EXPECT_FALSE(id.contains('{') || id.contains('}'));
    }
    EXPECT_NE(first.recovery_id, second.recovery_id);
}

TEST(DocumentTab, HelpRequestsTravelQueued) {
    PlainTab tab;
    help::HelpTarget received;
    QObject::connect(&tab, &DocumentTab::helpRequested, &tab,
                     [&](const help::HelpTarget& target) { received = target; }, Qt::QueuedConnection);
    emit tab.helpRequested(help::kRecoveryLink);
    EXPECT_TRUE(received.slug.isEmpty()) << "not delivered before the event loop runs";
    QCoreApplication::processEvents();
    EXPECT_EQ(received, help::kRecoveryLink);
}

// A ready capture becomes the record the keeper writes, field for field,
// and that record survives the record file.
TEST(RecoveryCapture, ConvertsToARecord) {
    RecoveryCapture capture;
    capture.status = RecoveryCapture::kReady;
    capture.kind = "text";
    capture.base = editor::recovery::Fingerprint{4096, -1234567, 0xfeedfacecafebeefull};
    capture.path = "/home/ана/документ 😀.txt";
    capture.encoding = "windows-1251";
    capture.eol = 1;
    capture.payload = std::string("ZPH1\0\x01\xff", 7);
    const editor::recovery::Record record = to_record(capture);
    EXPECT_EQ(record.kind, "text");
    EXPECT_EQ(record.base, capture.base);
    EXPECT_EQ(record.path, capture.path);
    EXPECT_EQ(record.title, "");
    EXPECT_EQ(record.encoding, "windows-1251");
    EXPECT_EQ(record.eol, 1);
    EXPECT_EQ(record.payload, capture.payload);
    const auto parsed = editor::recovery::parse(editor::recovery::serialize(record));
    ASSERT_EQ(parsed.status, editor::recovery::kReadOk);
    EXPECT_EQ(parsed.record, record);

    RecoveryCapture untitled;
    untitled.status = RecoveryCapture::kReady;
    untitled.kind = "text";
    untitled.title = "Заметки (recovered)";
    untitled.encoding = "utf-8";
    const editor::recovery::Record untitled_record = to_record(untitled);
    EXPECT_FALSE(untitled_record.base.has_value());
    EXPECT_EQ(untitled_record.title, untitled.title);
    EXPECT_TRUE(untitled_record.path.empty());
}

}  // namespace
}  // namespace zun_app
