// File-open events reach the application object as synthetic events (the
// platform posts the same QFileOpenEvent). Each test program starts with an
// unreleased object; the whole life of one object is one test.
#include "app/shell/application/editor_application.h"

#include <QCoreApplication>
#include <QFileOpenEvent>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using zun_app::EditorApplication;

EditorApplication& app() { return *static_cast<EditorApplication*>(QCoreApplication::instance()); }

void post_file(const QString& path) { QCoreApplication::postEvent(&app(), new QFileOpenEvent(path)); }
void post_url(const QUrl& url) { QCoreApplication::postEvent(&app(), new QFileOpenEvent(url)); }

QStringList batch(const QSignalSpy& spy, int i) { return spy.at(i).at(0).toStringList(); }

TEST(EditorApplication, QueuesUntilReleasedThenHandsOverOneBatchPerBurst) {
    QSignalSpy spy(&app(), &EditorApplication::filesOpenRequested);

    // While start-up runs: paths accumulate, in arrival order, nothing leaves.
    post_file(QStringLiteral("/docs/Отчёт.txt"));
    post_url(QUrl::fromLocalFile(QStringLiteral("/docs/注释 b.md")));
    post_url(QUrl(QStringLiteral("https://example.org/x")));  // no local path: consumed
    post_file(QString());                                     // nothing at all: consumed
    post_file(QStringLiteral("/docs/c.log"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);

    app().flushPending();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(batch(spy, 0),
              QStringList({"/docs/Отчёт.txt", "/docs/注释 b.md", "/docs/c.log"}));

    // Released: three documents opened together arrive as one call, one turn later.
    post_file(QStringLiteral("/x/1"));
    post_file(QStringLiteral("/x/2"));
    post_file(QStringLiteral("/x/3"));
    QCoreApplication::sendPostedEvents(&app(), QEvent::FileOpen);
    EXPECT_EQ(spy.count(), 1) << "the batch leaves on the next turn, not per event";
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }, 5000));
    EXPECT_EQ(batch(spy, 1), QStringList({"/x/1", "/x/2", "/x/3"}));

    // A later burst is a new batch; an empty event alone produces nothing.
    post_file(QString());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 2);
    post_file(QStringLiteral("/x/4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 3; }, 5000));
    EXPECT_EQ(batch(spy, 2), QStringList({"/x/4"}));

    // A second release with nothing pending emits nothing.
    app().flushPending();
    EXPECT_EQ(spy.count(), 3);
}

TEST(EditorApplication, ReleaseWithNothingPendingEmitsNothingButReleases) {
    QSignalSpy spy(&app(), &EditorApplication::filesOpenRequested);
    app().flushPending();
    EXPECT_EQ(spy.count(), 0);
    post_file(QStringLiteral("/after/release"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }, 5000));
    EXPECT_EQ(batch(spy, 0), QStringList({"/after/release"}));
}

}  // namespace
