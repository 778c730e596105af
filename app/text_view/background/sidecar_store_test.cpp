#include "app/text_view/background/sidecar_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/document/document.h"
#include "editor/io/fnv1a64.h"
#include "qt_message_capture.h"
#include "qt_printers.h"
#include "scratch_dir.h"

namespace zun_app {
namespace {

using editor::BufferLineIndex;
using editor::SidecarKey;

constexpr qint64 kMiB = 1 << 20;

QString qpath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// A complete index of `text` cut into blocks of `block_size` bytes.
BufferLineIndex index_of(const std::string& text, uint64_t block_size) {
    BufferLineIndex index;
    index.begin_progressive(text.size(), block_size);
    index.scan_original(text);
    return index;
}

void expect_same_index(const BufferLineIndex& actual, const BufferLineIndex& expected) {
    ASSERT_TRUE(actual.is_complete());
    EXPECT_EQ(actual.total_size(), expected.total_size());
    EXPECT_EQ(actual.block_size(), expected.block_size());
    EXPECT_EQ(actual.exact_original_newline_count(), expected.exact_original_newline_count());
    ASSERT_EQ(actual.block_count(), expected.block_count());
    for (uint64_t b = 0; b < expected.block_count(); ++b) {
        EXPECT_EQ(actual.block_local_offsets(b), expected.block_local_offsets(b)) << "block " << b;
    }
}

bool set_mtime(const QString& file, const QDateTime& when) {
    QFile f(file);
    return f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) &&
           f.setFileTime(when, QFileDevice::FileModificationTime);
}

QDateTime mtime_of(const QString& file) { return QFileInfo(file).fileTime(QFileDevice::FileModificationTime); }

// A file of `size` bytes that takes no disk space, dated `when`.
void make_sparse(const QString& file, qint64 size, const QDateTime& when) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(f.resize(size));
    f.close();
    ASSERT_TRUE(set_mtime(file, when));
}

void write_file(const QString& file, const std::string& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

std::string read_file(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

// Every record in the cache folder, by file name.
QStringList record_names() {
    return QDir(SidecarStore::cache_dir()).entryList({QStringLiteral("*.zunidx")}, QDir::Files, QDir::Name);
}

class SidecarStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        QThreadPool::globalInstance()->waitForDone();
        SidecarStore::clear_all();
    }
    void TearDown() override {
        QThreadPool::globalInstance()->waitForDone();
        SidecarStore::clear_all();
    }

    // A document file with `text` and its key as the editor computes it.
    QString document(const std::string& name, const std::string& text, SidecarKey* key = nullptr) {
        const QString path = qpath(scratch_.write(name, text));
        if (key) *key = SidecarStore::identity_for(path, text.data(), text.size());
        return path;
    }

    ScratchDir scratch_;
};

// Many LF-terminated lines of varying length, `size` bytes in all.
std::string lines_text(size_t size) {
    std::string text;
    for (size_t i = 0; text.size() < size; ++i) text += std::string(i % 37, 'a' + static_cast<char>(i % 26)) + '\n';
    text.resize(size);
    return text;
}

TEST_F(SidecarStoreTest, RecordsLiveInTheApplicationDataFolderNamedByPath) {
    const QString dir = SidecarStore::cache_dir();
    EXPECT_EQ(dir, QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/line-index-cache");
    // The test main points the data home into a temporary folder.
    EXPECT_TRUE(dir.startsWith(qEnvironmentVariable("XDG_DATA_HOME") + "/Pellor/Zun/")) << dir.toStdString();
    EXPECT_TRUE(QFileInfo(dir).isDir());

    const std::vector<QString> paths = {"/data/logs/Server.log", "/data/logs/server.log", "/data/logs/server.lo",
                                        QString::fromUtf8("/data/журнал ☃.log")};
    QStringList names;
    for (const QString& p : paths) {
        const QByteArray utf8 = p.toUtf8();
        char hex[32];
        std::snprintf(hex, sizeof hex, "%llx",
                      static_cast<unsigned long long>(editor::fnv1a64({utf8.constData(), size_t(utf8.size())})));
        EXPECT_EQ(SidecarStore::sidecar_file_for(p), dir + '/' + QString::fromLatin1(hex) + ".zunidx");
        names << SidecarStore::sidecar_file_for(p);
    }
    names.removeDuplicates();
    EXPECT_EQ(names.size(), static_cast<qsizetype>(paths.size())) << "paths differing only in case share a record";

    // A relative path names the record of its absolute form.
    EXPECT_EQ(SidecarStore::sidecar_file_for("some/file.txt"),
              SidecarStore::sidecar_file_for(QDir::currentPath() + "/some/file.txt"));
}

TEST_F(SidecarStoreTest, StoredIndexLoadsBackUnderTheSameKey) {
    struct Case {
        const char* name;
        std::string text;
        uint64_t block_size;
    };
    const std::vector<Case> cases = {
        {"empty", "", 64},
        {"no line feeds", std::string(300, 'x'), 64},
        {"short last block", lines_text(1000), 64},
        {"line feed at every block end", std::string(63, 'y') + '\n' + std::string(63, 'y') + '\n', 64},
        {"only line feeds", std::string(200, '\n'), 64},
        {"one large block", lines_text(100000), editor::kIndexBlockSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SidecarKey key;
        const QString path = document(std::string("doc-") + c.name, c.text, &key);
        const BufferLineIndex index = index_of(c.text, c.block_size);
        SidecarStore::store(path, key, index);

        const QString record = SidecarStore::sidecar_file_for(path);
        ASSERT_TRUE(QFileInfo::exists(record));
        // The budget check relies on the prediction being exact.
        EXPECT_EQ(static_cast<uint64_t>(QFileInfo(record).size()), SidecarStore::predicted_record_bytes(index));
        EXPECT_EQ(editor::serialize_index(index, key).size(), SidecarStore::predicted_record_bytes(index));

        const std::optional<BufferLineIndex> loaded = SidecarStore::try_load(path, key);
        ASSERT_TRUE(loaded.has_value());
        expect_same_index(*loaded, index);
        EXPECT_TRUE(QFileInfo::exists(record)) << "a record that loads stays";
    }
}

TEST_F(SidecarStoreTest, RecordOfAFileChangedSinceIsRejectedAndDeleted) {
    const std::string text = lines_text(5000);
    SidecarKey key;
    const QString path = document("changed.txt", text, &key);
    SidecarStore::store(path, key, index_of(text, 1024));
    const QString record = SidecarStore::sidecar_file_for(path);
    ASSERT_TRUE(QFileInfo::exists(record));

    // Same bytes, new modification time.
    ASSERT_TRUE(set_mtime(path, QDateTime::currentDateTimeUtc().addSecs(-3600)));
    const SidecarKey now = SidecarStore::identity_for(path, text.data(), text.size());
    ASSERT_NE(now.mtime, key.mtime);
    EXPECT_FALSE(SidecarStore::try_load(path, now).has_value());
    EXPECT_FALSE(QFileInfo::exists(record));
    EXPECT_FALSE(SidecarStore::try_load(path, key).has_value()) << "the deleted record is gone for the old key too";
}

TEST_F(SidecarStoreTest, IdentityCountsMillisecondsFromTheUnixEpoch) {
    const std::string text = "abc\n";
    const QString path = document("dated.txt", text);
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    ASSERT_TRUE(set_mtime(path, when));
    const SidecarKey key = SidecarStore::identity_for(path, text.data(), text.size());
    EXPECT_EQ(key.mtime, 1'700'000'000'123u);
    EXPECT_EQ(key, editor::make_sidecar_key(text.data(), text.size(), 1'700'000'000'123u));
    EXPECT_EQ(SidecarStore::identity_for(path + ".missing", text.data(), text.size()).mtime, 0u);
}

// Recomputes the trailer of a record whose body was changed on purpose, so
// that only the reader's own checks can refuse it.
void reseal(std::string& record) {
    const uint64_t sum = editor::fnv1a64(std::string_view(record).substr(0, record.size() - 8));
    for (int i = 0; i < 8; ++i) record[record.size() - 8 + i] = static_cast<char>((sum >> (8 * i)) & 0xff);
}

void put_u32_at(std::string& record, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) record[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

TEST_F(SidecarStoreTest, DamagedRecordsAreDeletedAndTheFileIsIndexedAfresh) {
    // Two 64-byte blocks and a last block of 22 bytes: "…\n" lines of 10.
    std::string text;
    while (text.size() < 150) text += "123456789\n";
    SidecarKey key;
    const QString path = document("damaged.txt", text, &key);
    const BufferLineIndex index = index_of(text, 64);
    const std::string good = editor::serialize_index(index, key);
    ASSERT_EQ(index.block_count(), 3u);
    // Offsets of the first block start after the 72-byte header and its count.
    const size_t first_offset = editor::kLineIndexRecordHeaderBytes + 4;
    // The last offset of the last block sits just before the checksum.
    const size_t last_offset = good.size() - 8 - 4;

    struct Case {
        const char* name;
        std::function<std::string()> bytes;
    };
    const std::vector<Case> cases = {
        {"empty file", [] { return std::string(); }},
        {"cut to the header", [&] { return good.substr(0, 40); }},
        {"last byte missing", [&] { return good.substr(0, good.size() - 1); }},
        {"one byte appended", [&] { return good + '\0'; }},
        {"offset byte flipped",
         [&] {
             std::string r = good;
             r[first_offset] ^= 0x01;
             return r;
         }},
        {"offsets out of order",
         [&] {
             std::string r = good;
             put_u32_at(r, first_offset, 19);
             put_u32_at(r, first_offset + 4, 9);
             reseal(r);
             return r;
         }},
        {"offset past the end of the short last block",
         [&] {
             std::string r = good;
             // Below the block size but beyond the block's 22 real bytes.
             put_u32_at(r, last_offset, 40);
             reseal(r);
             return r;
         }},
        {"another version",
         [&] {
             std::string r = good;
             put_u32_at(r, 4, 2);
             reseal(r);
             return r;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString record = SidecarStore::sidecar_file_for(path);
        write_file(record, c.bytes());
        EXPECT_FALSE(SidecarStore::try_load(path, key).has_value());
        EXPECT_FALSE(QFileInfo::exists(record));
    }

    // The caller indexes the file itself and stores the fresh index, which
    // loads.
    write_file(SidecarStore::sidecar_file_for(path), good);
    ASSERT_TRUE(SidecarStore::try_load(path, key).has_value()) << "the unaltered record is sound";
}

TEST_F(SidecarStoreTest, FileTooLargeToBeARecordIsDeletedUnread) {
    const std::string text = "a\nb\n";
    SidecarKey key;
    const QString path = document("huge-record.txt", text, &key);
    const QString record = SidecarStore::sidecar_file_for(path);
    make_sparse(record, static_cast<qint64>(SidecarStore::kBudgetBytes) + 1, QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(SidecarStore::try_load(path, key).has_value());
    EXPECT_FALSE(QFileInfo::exists(record));
}

TEST_F(SidecarStoreTest, ReopenedLargeFileTakesItsIndexFromTheCache) {
    // Large enough to be mapped and indexed in the background.
    const std::string text = lines_text(5 * kMiB);
    const std::filesystem::path file = scratch_.write("large.log", text);
    const QString path = qpath(file);

    SidecarKey key;
    {
        editor::Document doc;
        ASSERT_TRUE(doc.load(file));
        ASSERT_TRUE(doc.table.is_progressive());
        key = SidecarStore::identity_for(path, doc.table.original_data(), doc.table.size());
        EXPECT_FALSE(SidecarStore::try_load(path, key).has_value()) << "nothing cached yet";
        // What the background index ends with.
        SidecarStore::store_async(path, key, index_of(text, doc.table.index_block_size()));
    }
    QThreadPool::globalInstance()->waitForDone();

    editor::Document doc;
    ASSERT_TRUE(doc.load(file));
    ASSERT_TRUE(doc.table.is_progressive());
    const SidecarKey again = SidecarStore::identity_for(path, doc.table.original_data(), doc.table.size());
    ASSERT_EQ(again, key);
    std::optional<BufferLineIndex> cached = SidecarStore::try_load(path, again);
    ASSERT_TRUE(cached.has_value());
    ASSERT_TRUE(doc.restore_index_from_sidecar(std::move(*cached)));
    EXPECT_FALSE(doc.table.is_progressive());
    EXPECT_EQ(doc.table.line_count(), index_of(text, editor::kIndexBlockSize).exact_original_newline_count() + 1);
}

TEST_F(SidecarStoreTest, StoringEvictsTheOldestRecordsDownToTheBudget) {
    const QString dir = SidecarStore::cache_dir();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // 300 MiB of records, oldest first.
    const std::vector<std::pair<const char*, qint64>> fillers = {
        {"a1.zunidx", 30}, {"a2.zunidx", 40}, {"a3.zunidx", 60}, {"a4.zunidx", 70}, {"a5.zunidx", 100}};
    for (size_t i = 0; i < fillers.size(); ++i) {
        make_sparse(dir + '/' + fillers[i].first, fillers[i].second * kMiB, now.addSecs(-600 + 100 * qint64(i)));
    }
    // Files that are not records neither count nor go.
    make_sparse(dir + "/notes.txt", 500 * kMiB, now.addSecs(-7200));

    const std::string text = lines_text(4000);
    SidecarKey key;
    const QString path = document("newest.txt", text, &key);
    SidecarStore::store(path, key, index_of(text, 512));

    const QString newest = QFileInfo(SidecarStore::sidecar_file_for(path)).fileName();
    QStringList expected = {"a3.zunidx", "a4.zunidx", "a5.zunidx", newest};
    expected.sort();
    EXPECT_EQ(record_names(), expected);
    EXPECT_TRUE(QFileInfo::exists(dir + "/notes.txt"));
    qint64 total = 0;
    for (const QString& name : record_names()) total += QFileInfo(dir + '/' + name).size();
    EXPECT_LE(total, qint64(SidecarStore::kBudgetBytes));
}

TEST_F(SidecarStoreTest, RecordThatLoadsIsEvictedLast) {
    const QString dir = SidecarStore::cache_dir();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const std::string text = lines_text(2000);
    SidecarKey key;
    const QString path = document("reread.txt", text, &key);
    SidecarStore::store(path, key, index_of(text, 256));
    const QString record = SidecarStore::sidecar_file_for(path);
    ASSERT_TRUE(set_mtime(record, now.addSecs(-1000)));
    make_sparse(dir + "/b1.zunidx", 150 * kMiB, now.addSecs(-100));
    make_sparse(dir + "/b2.zunidx", 150 * kMiB, now.addSecs(-50));

    ASSERT_TRUE(SidecarStore::try_load(path, key).has_value());
    EXPECT_GE(mtime_of(record), now.addSecs(-1));
    SidecarStore::enforce_budget();
    QStringList expected = {"b2.zunidx", QFileInfo(record).fileName()};
    expected.sort();
    EXPECT_EQ(record_names(), expected);
}

TEST_F(SidecarStoreTest, IncompleteIndexIsNotStored) {
    const std::string text = lines_text(1000);
    SidecarKey key;
    const QString path = document("partial.txt", text, &key);
    BufferLineIndex partial;
    partial.begin_progressive(text.size(), 256);
    ASSERT_TRUE(partial.ingest_block(0, editor::scan_block(std::string_view(text).substr(0, 256))));
    ASSERT_FALSE(partial.is_complete());

    SidecarStore::store(path, key, partial);
    SidecarStore::store_async(path, key, partial);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(record_names().isEmpty()) << "it would load back as a complete index missing lines";
}

TEST_F(SidecarStoreTest, RecordsOverTheBudgetAreNeverWritten) {
    // An index that large cannot be built in a test; the decision rests on
    // the predicted size, which matches serialize_index exactly (see the
    // round trip), and on this limit.
    EXPECT_TRUE(SidecarStore::fits_budget(SidecarStore::kBudgetBytes));
    EXPECT_FALSE(SidecarStore::fits_budget(SidecarStore::kBudgetBytes + 1));
    // A file of 2^26 LFs in 1 MiB blocks: 80 + 4 × 64 + 4 × 2^26 bytes.
    const uint64_t lfs = uint64_t{1} << 26;
    EXPECT_FALSE(SidecarStore::fits_budget(80 + 4 * 64 + 4 * lfs));
}

TEST_F(SidecarStoreTest, AsyncStoreOwnsItsBytesOnceItReturns) {
    struct Doc {
        QString path;
        SidecarKey key;
        std::string text;
    };
    std::vector<Doc> docs;
    for (int i = 0; i < 8; ++i) {
        Doc d;
        d.text = lines_text(3000 + 100 * size_t(i));
        d.path = document("async-" + std::to_string(i) + ".txt", d.text, &d.key);
        docs.push_back(d);
    }
    for (const Doc& d : docs) {
        auto index = std::make_unique<BufferLineIndex>(index_of(d.text, 128));
        SidecarStore::store_async(d.path, d.key, *index);
        index.reset();  // the editor may drop or replace its index right away
        SidecarStore::enforce_budget();  // evictions on both sides at once
    }
    QThreadPool::globalInstance()->waitForDone();
    for (const Doc& d : docs) {
        const std::optional<BufferLineIndex> loaded = SidecarStore::try_load(d.path, d.key);
        ASSERT_TRUE(loaded.has_value()) << d.path.toStdString();
        expect_same_index(*loaded, index_of(d.text, 128));
    }
}

TEST_F(SidecarStoreTest, ClearAllKeepsTheFolderAndOtherFiles) {
    const std::string text = lines_text(500);
    for (const char* name : {"c1.txt", "c2.txt"}) {
        SidecarKey key;
        const QString path = document(name, text, &key);
        SidecarStore::store(path, key, index_of(text, 64));
    }
    const QString dir = SidecarStore::cache_dir();
    write_file(dir + "/readme.txt", "not a record");
    ASSERT_EQ(record_names().size(), 2);

    SidecarStore::clear_all();
    EXPECT_TRUE(record_names().isEmpty());
    EXPECT_TRUE(QFileInfo(dir).isDir());
    EXPECT_TRUE(QFileInfo::exists(dir + "/readme.txt"));
    QFile::remove(dir + "/readme.txt");
}

TEST_F(SidecarStoreTest, UnusableCacheFolderFailsSilently) {
    // A plain file where the folder belongs: no folder can be made there,
    // whoever runs the test (permissions do not stop root).
    const QString dir = SidecarStore::cache_dir();
    ASSERT_TRUE(QDir(dir).removeRecursively());
    write_file(dir, "in the way");

    const std::string text = lines_text(2000);
    SidecarKey key;
    const QString path = document("blocked.txt", text, &key);
    {
        zun_test::QtMessageCapture messages;
        const BufferLineIndex index = index_of(text, 256);
        SidecarStore::store(path, key, index);
        SidecarStore::store_async(path, key, index);
        QThreadPool::globalInstance()->waitForDone();
        EXPECT_FALSE(SidecarStore::try_load(path, key).has_value());
        SidecarStore::enforce_budget();
        SidecarStore::clear_all();
        EXPECT_TRUE(messages.all().isEmpty()) << messages.all().join('\n').toStdString();
    }
    EXPECT_EQ(read_file(dir), "in the way");

    ASSERT_TRUE(QFile::remove(dir));
    EXPECT_TRUE(QFileInfo(SidecarStore::cache_dir()).isDir()) << "the folder comes back when it can";
}

}  // namespace
}  // namespace zun_app
