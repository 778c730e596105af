// The codec bridge against real plug-in modules: the book fixture built once
// per format key ("epub", "fb2", "rtf", none) and a fixture whose results
// break every rule of the record. What reaches the document, which
// properties it carries, when the plug-in's result is released, the recovery
// channel's codes, and the wait behind a background call into the plug-in.
#include <dlfcn.h>

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QVariantHash>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "app/format_views/rich/codec/plugin_rich_codec.h"
#include "app/plugin_host/plugin_call_guard.h"
#include "book_script.h"
#include "editor/plugins/plugin_manager.h"
#include "gate.h"
#include "gzip_stored.h"
#include "plugin_staging.h"
#include "qt_message_capture.h"
#include "richtext/document_properties.h"
#include "scratch_dir.h"

namespace {

using zun_app::PluginRichCodec;
using zun_test::BookScript;
using zun_test::encoded_picture;
using zun_test::solid_picture;
using RecoveryApply = PluginRichCodec::RecoveryApply;

struct Plugins {
    ScratchDir dir;
    editor::PluginManager manager;
    const editor::LoadedPlugin* epub = nullptr;
    const editor::LoadedPlugin* fb2 = nullptr;
    const editor::LoadedPlugin* rtf = nullptr;
    const editor::LoadedPlugin* plain = nullptr;
    const editor::LoadedPlugin* hostile = nullptr;

    Plugins() {
        std::filesystem::create_directory(dir.path("plugins"));
        const auto load = [&](const char* file) { return manager.load_one(stage_plugin(dir.path("plugins"), file)); };
        epub = load(ZUN_FIXTURE_RICH_BOOK_EPUB_PLUGIN);
        fb2 = load(ZUN_FIXTURE_RICH_BOOK_FB2_PLUGIN);
        rtf = load(ZUN_FIXTURE_RICH_BOOK_RTF_PLUGIN);
        plain = load(ZUN_FIXTURE_RICH_BOOK_PLAIN_PLUGIN);
        hostile = load(ZUN_FIXTURE_RICH_HOSTILE_PLUGIN);
    }
};

Plugins& plugins() {
    static Plugins* instance = new Plugins;
    return *instance;
}

template <typename F>
F control(const editor::LoadedPlugin* plugin, const char* name) {
    auto* function = reinterpret_cast<F>(::dlsym(plugin->handle, name));
    EXPECT_NE(function, nullptr) << name;
    return function;
}

int free_calls(const editor::LoadedPlugin* p) { return control<int (*)()>(p, "fixture_book_free_calls")(); }
int buffer_frees(const editor::LoadedPlugin* p) { return control<int (*)()>(p, "fixture_book_buffer_frees")(); }
int read_calls(const editor::LoadedPlugin* p) { return control<int (*)()>(p, "fixture_book_read_calls")(); }
bool last_base_null(const editor::LoadedPlugin* p) { return control<int (*)()>(p, "fixture_book_last_base_null")(); }
void reset(const editor::LoadedPlugin* p) { control<void (*)()>(p, "fixture_book_reset")(); }

// A document that already holds something, so that "untouched" is visible.
void fill_old(QTextDocument& document) {
    document.setPlainText(QStringLiteral("старый текст"));
    document.setModified(false);
}

QImage resource_picture(const QTextDocument& document, const QString& name) {
    return qvariant_cast<QImage>(document.resource(QTextDocument::ImageResource, QUrl(name, QUrl::TolerantMode)));
}

class BookCodec : public ::testing::Test {
protected:
    void SetUp() override {
        Plugins& p = plugins();
        ASSERT_NE(p.epub, nullptr);
        ASSERT_NE(p.fb2, nullptr);
        ASSERT_NE(p.rtf, nullptr);
        ASSERT_NE(p.plain, nullptr);
        ASSERT_NE(p.hostile, nullptr);
        for (const editor::LoadedPlugin* plugin : {p.epub, p.fb2, p.rtf, p.plain}) reset(plugin);
    }
};

TEST(PluginRichCodecWords, FeatureAndParagraphMasks) {
    const struct {
        uint32_t features_word;
        uint32_t styles_word;
        uint32_t features;
        uint32_t styles;
    } cases[] = {
        {0, 0, 0x10101, 0},           {0x80000000u, 3, 0, 0x101},    {0x2, 1, 0x100, 0x1},
        {0x4, 2, 0x10000, 0x100},     {0x1, 0xFC, 0x1, 0},           {0x80000007u, 0x80000001u, 0x10101, 0x1},
    };
    for (const auto& c : cases) {
        EditorPluginInfo info{};
        info.id = "org.zun.test.words";
        info.rich_features = c.features_word;
        info.paragraph_styles = c.styles_word;
        editor::LoadedPlugin plugin;
        plugin.info = &info;
        const PluginRichCodec codec(&plugin, QStringLiteral("fb2"));
        EXPECT_EQ(codec.features(), c.features) << std::hex << c.features_word;
        EXPECT_EQ(codec.paragraph_styles(), c.styles) << std::hex << c.styles_word;
        EXPECT_EQ(codec.extensions(), QStringList{QStringLiteral("fb2")});
        EXPECT_TRUE(codec.image_scheme().isEmpty());
        EXPECT_EQ(codec.plugin_id(), QByteArray("org.zun.test.words"));
        EXPECT_FALSE(codec.writes_itself());
    }

    // The real modules' words, read when the codec is made.
    Plugins& p = plugins();
    EXPECT_EQ(PluginRichCodec(p.epub, QStringLiteral("epub")).features(), 0x10101u);
    EXPECT_EQ(PluginRichCodec(p.epub, QStringLiteral("epub")).paragraph_styles(), 0x101u);
    EXPECT_EQ(PluginRichCodec(p.fb2, QStringLiteral("fb2")).features(), 0u);
    EXPECT_EQ(PluginRichCodec(p.rtf, QStringLiteral("rtf")).features(), 0x101u);
    EXPECT_EQ(PluginRichCodec(p.fb2, QStringLiteral("fb2")).image_scheme(), QStringLiteral("fb2"));
    EXPECT_TRUE(PluginRichCodec(p.plain, QStringLiteral("pdf")).image_scheme().isEmpty());
}

TEST(PluginRichCodecWords, MissingPluginPartsReadNothing) {
    EditorPluginInfo info{};  // no id, no entries
    editor::LoadedPlugin plugin;
    plugin.info = &info;
    const PluginRichCodec no_entries(&plugin, QStringLiteral("rtf"));
    const PluginRichCodec no_plugin(nullptr, QStringLiteral("rtf"));
    editor::LoadedPlugin no_descriptor;
    const PluginRichCodec no_info(&no_descriptor, QStringLiteral("rtf"));
    for (const PluginRichCodec* codec : {&no_entries, &no_plugin, &no_info}) {
        QTextDocument document;
        fill_old(document);
        EXPECT_TRUE(codec->plugin_id().isEmpty());
        EXPECT_FALSE(codec->has_recovery());
        EXPECT_FALSE(codec->read("{\\rtf1}", document));
        EXPECT_EQ(codec->begin_read("{\\rtf1}", document), nullptr);
        EXPECT_FALSE(codec->recovery_diff("base", document).has_value());
        size_t hunk = 42;
        EXPECT_EQ(codec->recovery_apply("base", "patch", document, &hunk), RecoveryApply::Failed);
        EXPECT_EQ(hunk, 0u);
        EXPECT_EQ(document.toPlainText(), QStringLiteral("старый текст"));
    }
    // A read entry without its capability bit is not called either.
    info.rich_read = [](const unsigned char*, size_t, EditorRichResult*) { return EDITOR_OK; };
    QTextDocument document;
    EXPECT_FALSE(PluginRichCodec(&plugin, QStringLiteral("rtf")).read("x", document));
}

TEST_F(BookCodec, ChaptersArriveInBatchesWithTheirTitlesAndHeadings) {
    const PluginRichCodec codec(plugins().epub, QStringLiteral("epub"));
    const QByteArray book = BookScript()
                                .text(QStringLiteral("<p>Preface the reader never sees</p>"))
                                .chapter(QStringLiteral("Первая глава"))
                                .text(QStringLiteral("<h1>Глава 1</h1><p>Жили-были…</p>"))
                                .chapter(QStringLiteral("第二章 🐉"))
                                .text(QStringLiteral("<h2>第二章</h2><p>龍が来た。</p>"))
                                .untitled_chapter()
                                .text(QStringLiteral("<p dir='rtl'>مرحبا بالعالم</p>"));
    QTextDocument document;
    fill_old(document);
    std::unique_ptr<zun_app::RichDocumentBuilder> builder = codec.begin_read(book, document);
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(free_calls(plugins().epub), 1) << "released as soon as the builder holds its copy";
    EXPECT_EQ(document.toPlainText(), QStringLiteral("старый текст")) << "untouched until begin()";
    EXPECT_EQ(builder->fragment_count(), 3);

    builder->begin();
    EXPECT_TRUE(builder->assemble_batch(2));
    EXPECT_EQ(builder->next_chapter(), 2);
    EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("龍が来た。")));
    EXPECT_FALSE(document.toPlainText().contains(QStringLiteral("مرحبا")));
    EXPECT_FALSE(builder->assemble_batch(4));
    EXPECT_EQ(builder->next_chapter(), 3);
    EXPECT_FALSE(builder->assemble_batch(4));
    builder->finish();
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(document.availableUndoSteps(), 0);

    EXPECT_FALSE(document.toPlainText().contains(QStringLiteral("Preface")));
    struct Start {
        QString text;
        QString title;
        int heading;
    };
    std::vector<Start> starts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QVariant title = block.blockFormat().property(richtext::kChapterTitleProperty);
        if (title.isValid()) starts.push_back({block.text(), title.toString(), block.blockFormat().headingLevel()});
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0].text, QStringLiteral("Глава 1"));
    EXPECT_EQ(starts[0].title, QStringLiteral("Первая глава"));
    EXPECT_EQ(starts[0].heading, 1);
    EXPECT_EQ(starts[1].text, QStringLiteral("第二章"));
    EXPECT_EQ(starts[1].title, QStringLiteral("第二章 🐉"));
    EXPECT_EQ(starts[1].heading, 2) << "a level-2 heading stays one";
    EXPECT_EQ(starts[2].text, QStringLiteral("مرحبا بالعالم"));
    EXPECT_EQ(starts[2].title, QString()) << "an untitled chapter still carries an empty title";
    EXPECT_EQ(starts[2].heading, 0);
}

TEST_F(BookCodec, PropertiesPerFormatKey) {
    const QByteArray jpeg = encoded_picture(solid_picture(30, 20, Qt::darkGreen), "JPEG");
    const QByteArray png = encoded_picture(solid_picture(7, 5, Qt::blue), "PNG");
    const QByteArray book = BookScript()
                                .text(QStringLiteral("<p>Текст <img src='x'></p>"))
                                .picture(QStringLiteral("cover.jpg"), QStringLiteral("image/jpeg"), jpeg)
                                .picture(QStringLiteral("рисунок.png"), QStringLiteral("image/png"), png)
                                .metadata("<description>метаданные</description>")
                                .archive(QByteArray("PK\x03\x04 archive", 13))
                                .package_path("OEBPS/content.opf");
    const struct {
        const char* key;
        const editor::LoadedPlugin* plugin;
        bool bins;
    } cases[] = {
        {"epub", plugins().epub, false},
        {"fb2", plugins().fb2, true},
        {"rtf", plugins().rtf, true},
        {"", plugins().plain, false},
    };
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        const PluginRichCodec codec(c.plugin, key.isEmpty() ? QStringLiteral("pdf") : key);
        QTextDocument document;
        ASSERT_TRUE(codec.read(book, document)) << c.key;
        EXPECT_EQ(document.property(richtext::kPropMetadata).toByteArray(),
                  QByteArray("<description>метаданные</description>"))
            << c.key;
        EXPECT_EQ(document.property(richtext::kPropEpubOriginal).toByteArray(), QByteArray("PK\x03\x04 archive", 13));
        EXPECT_EQ(document.property(richtext::kPropEpubOpfPath).toByteArray(), QByteArray("OEBPS/content.opf"));
        EXPECT_EQ(document.property(richtext::kPropImageScheme).isValid(), !key.isEmpty()) << c.key;
        if (!key.isEmpty()) EXPECT_EQ(document.property(richtext::kPropImageScheme).toString(), key);
        EXPECT_EQ(document.property(richtext::kPropFb2BinData).isValid(), c.bins) << c.key;
        EXPECT_EQ(document.property(richtext::kPropFb2BinMime).isValid(), c.bins) << c.key;
        if (c.bins) {
            const QVariantHash data = document.property(richtext::kPropFb2BinData).toHash();
            const QVariantHash mime = document.property(richtext::kPropFb2BinMime).toHash();
            ASSERT_EQ(data.size(), 2) << c.key;
            EXPECT_EQ(data.value(QStringLiteral("cover.jpg")).toByteArray(), jpeg) << "the bytes as read";
            EXPECT_EQ(data.value(QStringLiteral("рисунок.png")).toByteArray(), png);
            EXPECT_EQ(mime.value(QStringLiteral("cover.jpg")).toString(), QStringLiteral("image/jpeg"));
            EXPECT_EQ(mime.size(), 2);
        }
        // Pictures are resources named "<key>:<name>": fb2:cover.jpg.
        EXPECT_EQ(resource_picture(document, key + QStringLiteral(":cover.jpg")).size(), QSize(30, 20)) << c.key;
        EXPECT_EQ(resource_picture(document, key + QStringLiteral(":рисунок.png")).size(), QSize(7, 5)) << c.key;
    }

    // Empty blocks set nothing; a book without pictures still gets its
    // (empty) picture hashes.
    QTextDocument bare;
    ASSERT_TRUE(PluginRichCodec(plugins().fb2, QStringLiteral("fb2")).read(BookScript().text(QByteArray("<p>x</p>")), bare));
    EXPECT_FALSE(bare.property(richtext::kPropMetadata).isValid());
    EXPECT_FALSE(bare.property(richtext::kPropEpubOriginal).isValid());
    EXPECT_FALSE(bare.property(richtext::kPropEpubOpfPath).isValid());
    EXPECT_TRUE(bare.property(richtext::kPropFb2BinData).isValid());
    EXPECT_TRUE(bare.property(richtext::kPropFb2BinData).toHash().isEmpty());
}

TEST_F(BookCodec, PicturesOfEveryKindAndOneUndecodable) {
    const QImage source = solid_picture(12, 6, QColor(10, 120, 200));
    const QByteArray svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'><rect width='100' height='50'/></svg>";
    const QByteArray book = BookScript()
                                .text(QStringLiteral("<p>Картинки</p>"))
                                .picture(QStringLiteral("a.png"), QStringLiteral("image/png"), encoded_picture(source, "PNG"))
                                .picture(QStringLiteral("b.jpg"), QStringLiteral("image/jpeg"), encoded_picture(source, "JPEG"))
                                .picture(QStringLiteral("c.svg"), QStringLiteral("image/svg+xml"), svg)
                                .picture(QStringLiteral("d.svgz"), QStringLiteral("image/png"), zun_test::gzip_stored(svg))
                                .picture(QStringLiteral("封面.webp"), QStringLiteral("image/webp"), encoded_picture(source, "WEBP"))
                                .picture(QStringLiteral("broken.bin"), QStringLiteral("image/png"), "no picture here")
                                .picture_without_mime(QStringLiteral("e"), encoded_picture(source, "PNG"));
    QTextDocument document;
    zun_test::QtMessageCapture messages;
    ASSERT_TRUE(PluginRichCodec(plugins().fb2, QStringLiteral("fb2")).read(book, document));
    EXPECT_EQ(messages.warnings(), QStringList{QStringLiteral("RichDocumentBuilder: skipped undecodable image \"broken.bin\"")});
    const struct {
        const char* name;
        QSize size;
    } pictures[] = {{"a.png", {12, 6}}, {"b.jpg", {12, 6}}, {"c.svg", {1280, 640}}, {"d.svgz", {1280, 640}},
                    {"封面.webp", {12, 6}}, {"e", {12, 6}}};
    for (const auto& p : pictures)
        EXPECT_EQ(resource_picture(document, QStringLiteral("fb2:") + QString::fromUtf8(p.name)).size(), p.size) << p.name;
    const QVariantHash data = document.property(richtext::kPropFb2BinData).toHash();
    EXPECT_EQ(data.size(), 6);
    EXPECT_FALSE(data.contains(QStringLiteral("broken.bin")));
    EXPECT_TRUE(document.property(richtext::kPropFb2BinMime).toHash().value(QStringLiteral("e")).toString().isNull());
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Картинки"));
}

TEST_F(BookCodec, BodiesAsTheyAre) {
    const QString long_line = QString(100000, QChar(u'ж')) + QStringLiteral("🙂");
    const struct {
        const char* what;
        BookScript book;
        QString plain;
    } cases[] = {
        {"plain text keeps its tags", BookScript().kind(0).text(QStringLiteral("<b>not bold</b>\r\nשלום 🙂")),
         QStringLiteral("<b>not bold</b>\nשלום 🙂")},
        {"an unknown kind is plain", BookScript().kind(7).text(QStringLiteral("<i>x</i>")), QStringLiteral("<i>x</i>")},
        {"a long plain line", BookScript().kind(0).text(long_line), long_line},
        {"fragment markers go", BookScript().text(QStringLiteral("<!--StartFragment--><p>Снег</p><!-- EndFragment  -->")),
         QStringLiteral("Снег")},
        {"markers in chapters go",
         BookScript().chapter(QStringLiteral("a")).text(QStringLiteral("<!--  StartFragment--><p>один</p>"))
             .chapter(QStringLiteral("b")).text(QStringLiteral("<p>два</p><!--EndFragment-->")),
         QStringLiteral("один\nдва")},
        {"a plain body ignores chapters", BookScript().kind(0).chapter(QStringLiteral("a")).text(QStringLiteral("x<y")),
         QStringLiteral("x<y")},
    };
    for (const auto& c : cases) {
        QTextDocument document;
        ASSERT_TRUE(PluginRichCodec(plugins().rtf, QStringLiteral("rtf")).read(c.book, document)) << c.what;
        EXPECT_EQ(document.toPlainText(), c.plain) << c.what;
        EXPECT_FALSE(document.toHtml().contains(QStringLiteral("Fragment"))) << c.what;
        EXPECT_FALSE(document.isModified()) << c.what;
    }
}

TEST_F(BookCodec, ReadReleasesTheResultBeforeTheDocumentChanges) {
    const editor::LoadedPlugin* plugin = plugins().rtf;
    const PluginRichCodec codec(plugin, QStringLiteral("rtf"));
    for (const BookScript& book : {BookScript().text(QStringLiteral("<p>целиком</p>")),
                                   BookScript().chapter(QStringLiteral("1")).text(QStringLiteral("<p>главы</p>"))}) {
        reset(plugin);
        QTextDocument document;
        fill_old(document);
        int frees_at_first_change = -1;
        QObject::connect(&document, &QTextDocument::contentsChange, [&] {
            if (frees_at_first_change < 0) frees_at_first_change = free_calls(plugin);
        });
        ASSERT_TRUE(codec.read(book, document));
        EXPECT_EQ(frees_at_first_change, 1);
        EXPECT_EQ(free_calls(plugin), 1);
        EXPECT_EQ(document.availableUndoSteps(), 0) << "a read is not undoable";
    }
}

TEST_F(BookCodec, FailedCallsAreNeverFreedAndLeaveTheDocumentAlone) {
    const editor::LoadedPlugin* plugin = plugins().rtf;
    const PluginRichCodec codec(plugin, QStringLiteral("rtf"));
    const QByteArray failing = BookScript().text(QStringLiteral("<p>half a book</p>")).fail(EDITOR_ERR_IO);
    QTextDocument document;
    fill_old(document);
    document.setModified(true);
    EXPECT_FALSE(codec.read(failing, document));
    EXPECT_FALSE(codec.last_error().isEmpty());
    EXPECT_EQ(codec.begin_read(failing, document), nullptr);
    size_t hunk = 0;
    EXPECT_EQ(codec.recovery_apply("base", "FAIL", document, &hunk), RecoveryApply::Failed);
    EXPECT_EQ(codec.recovery_apply("base", "MISMATCH 7", document, &hunk), RecoveryApply::Mismatch);
    EXPECT_EQ(read_calls(plugin), 4);
    EXPECT_EQ(free_calls(plugin), 0);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("старый текст"));
    EXPECT_TRUE(document.isModified());
}

TEST_F(BookCodec, RecoveryApplyCodes) {
    const editor::LoadedPlugin* plugin = plugins().fb2;
    const PluginRichCodec codec(plugin, QStringLiteral("fb2"));
    ASSERT_TRUE(codec.has_recovery());
    const QByteArray restored = BookScript().text(QStringLiteral("<p>восстановлено</p>"));
    const struct {
        const char* what;
        QByteArray base;
        QByteArray patch;
        RecoveryApply result;
        size_t hunk;
        int calls;
        QString text;
    } cases[] = {
        {"empty patch", "base", "", RecoveryApply::Failed, 0, 0, QStringLiteral("старый текст")},
        {"mismatch", "base", "MISMATCH 3", RecoveryApply::Mismatch, 3, 1, QStringLiteral("старый текст")},
        {"failure", "base", "FAIL", RecoveryApply::Failed, 0, 1, QStringLiteral("старый текст")},
        {"applied", "base", restored, RecoveryApply::Applied, 0, 1, QStringLiteral("восстановлено")},
        {"applied on an empty base", "", restored, RecoveryApply::Applied, 0, 1, QStringLiteral("восстановлено")},
    };
    for (const auto& c : cases) {
        reset(plugin);
        QTextDocument document;
        fill_old(document);
        size_t hunk = 99;
        EXPECT_EQ(codec.recovery_apply(c.base, c.patch, document, &hunk), c.result) << c.what;
        EXPECT_EQ(hunk, c.hunk) << c.what;
        EXPECT_EQ(read_calls(plugin), c.calls) << c.what;
        EXPECT_EQ(document.toPlainText(), c.text) << c.what;
        EXPECT_EQ(free_calls(plugin), c.result == RecoveryApply::Applied ? 1 : 0) << c.what;
        if (c.calls > 0) EXPECT_EQ(last_base_null(plugin), c.base.isEmpty()) << c.what;
        // Without a place for the hunk the codes stay the same.
        QTextDocument other;
        EXPECT_EQ(codec.recovery_apply(c.base, c.patch, other, nullptr), c.result) << c.what;
    }
}

TEST_F(BookCodec, RecoveryDiffCopiesThePatchAndAlwaysReleasesTheBuffer) {
    const editor::LoadedPlugin* plugin = plugins().epub;
    const PluginRichCodec codec(plugin, QStringLiteral("epub"));
    QTextDocument document;
    document.setHtml(QStringLiteral("<p>правка ✍</p>"));

    const std::optional<QByteArray> patch = codec.recovery_diff("0123456789", document);
    ASSERT_TRUE(patch.has_value());
    EXPECT_TRUE(patch->startsWith("10|"));
    EXPECT_TRUE(QString::fromUtf8(*patch).contains(QStringLiteral("правка ✍"))) << "the document's HTML";
    EXPECT_FALSE(last_base_null(plugin));
    EXPECT_EQ(buffer_frees(plugin), 1);

    EXPECT_TRUE(codec.recovery_diff("", document).has_value());
    EXPECT_TRUE(last_base_null(plugin)) << "an empty base is passed as null";
    EXPECT_EQ(buffer_frees(plugin), 2);

    EXPECT_FALSE(codec.recovery_diff("FAIL base", document).has_value());
    EXPECT_EQ(buffer_frees(plugin), 3) << "released after a failure too";
}

TEST_F(BookCodec, HostileResultsAreRefusedOrReadWithoutChapters) {
    const editor::LoadedPlugin* plugin = plugins().hostile;
    auto* hostile_frees = control<int (*)()>(plugin, "fixture_hostile_free_calls");
    const PluginRichCodec codec(plugin, QStringLiteral("rtf"));
    enum Outcome { TooLarge, Malformed, NoChapters, Chapters };
    const struct {
        const char* name;
        Outcome outcome;
    } cases[] = {
        {"text-2g", TooLarge},           {"text-wraps-32-bits", TooLarge}, {"text-negative", TooLarge},
        {"metadata-2g", TooLarge},       {"archive-2g", TooLarge},         {"package-path-2g", TooLarge},
        {"picture-2g", TooLarge},        {"picture-count-huge", TooLarge}, {"chapter-count-huge", TooLarge},
        {"null-text", Malformed},        {"null-pictures", Malformed},     {"null-chapters", Malformed},
        {"null-metadata", Malformed},    {"null-picture-data", Malformed}, {"chapters-descending", NoChapters},
        {"chapter-past-end", NoChapters}, {"chapters-to-the-end", Chapters},
    };
    for (const auto& c : cases) {
        const int frees = hostile_frees();
        QTextDocument document;
        fill_old(document);
        zun_test::QtMessageCapture messages;
        const bool read = codec.read(QByteArray(c.name), document);
        EXPECT_EQ(hostile_frees(), frees + 1) << c.name << ": a call that returned 0 is always freed";
        switch (c.outcome) {
        case TooLarge:
        case Malformed:
            EXPECT_FALSE(read) << c.name;
            EXPECT_EQ(document.toPlainText(), QStringLiteral("старый текст")) << c.name;
            EXPECT_TRUE(codec.last_error().contains(c.outcome == TooLarge ? QStringLiteral("document too large")
                                                                           : QStringLiteral("malformed")))
                << c.name << ": " << codec.last_error().toStdString();
            EXPECT_EQ(codec.begin_read(QByteArray(c.name), document), nullptr) << c.name;
            break;
        case NoChapters:
        case Chapters: {
            ASSERT_TRUE(read) << c.name;
            EXPECT_EQ(document.toPlainText(), QStringLiteral("one\ntwo\nthree")) << c.name;
            const QStringList warnings = messages.warnings();
            EXPECT_EQ(warnings.size(), c.outcome == NoChapters ? 1 : 0) << c.name << warnings.join('|').toStdString();
            int titled = 0;
            for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
                titled += b.blockFormat().hasProperty(richtext::kChapterTitleProperty) ? 1 : 0;
            EXPECT_EQ(titled, c.outcome == NoChapters ? 0 : 3) << c.name;
            break;
        }
        }
    }
}

TEST_F(BookCodec, AGuiReadWaitsBehindABackgroundCallUnderABusyCursor) {
    const editor::LoadedPlugin* plugin = plugins().rtf;
    const PluginRichCodec codec(plugin, QStringLiteral("rtf"));
    zun_test::Gate gate;
    std::atomic<bool> holding{false};
    std::atomic<bool> background_done{false};
    std::atomic<int> cursor_while_waiting{-1};

    // A background caller (as find in files is) inside the plug-in.
    std::thread background([&] {
        zun_app::PluginCallGuard turn(*plugin, zun_app::PluginCaller::Background);
        holding = true;
        gate.wait();
        EditorRichResult result{};
        const QByteArray book = BookScript().text(QStringLiteral("<p>фон</p>"));
        if (plugin->info->rich_read(reinterpret_cast<const unsigned char*>(book.constData()),
                                    static_cast<size_t>(book.size()), &result) == EDITOR_OK)
            result.free_result(&result);
        background_done = true;
    });
    // Opens the gate once the GUI read is waiting for its turn.
    std::thread watcher([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!zun_app::plugin_gui_call_waiting(*plugin) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The GUI thread set the cursor before it began to wait.
        const QCursor* cursor = QGuiApplication::overrideCursor();
        cursor_while_waiting = cursor != nullptr ? static_cast<int>(cursor->shape()) : -2;
        gate.open();
    });
    while (!holding) std::this_thread::yield();

    QTextDocument document;
    const bool read = codec.read(BookScript().text(QStringLiteral("<p>на переднем плане</p>")), document);
    watcher.join();
    background.join();
    EXPECT_TRUE(read);
    EXPECT_TRUE(background_done) << "the background call ended before the GUI read ran";
    EXPECT_EQ(cursor_while_waiting.load(), static_cast<int>(Qt::BusyCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is given back";
    EXPECT_EQ(document.toPlainText(), QStringLiteral("на переднем плане"));
}

}  // namespace
