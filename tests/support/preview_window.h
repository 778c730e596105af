// A window holding one Markdown preview view, for the tests that show the
// page in the real web engine: the provider loaded from its plug-in file,
// handed the renderer's operations linked into the test (so that a test can
// lengthen the renderer's export wait on a loaded machine), the page's
// messages (raw, or as the provider's edit events), scripts run in the
// page, and the points of its elements for real mouse and key input.
#pragma once

#include <QMainWindow>
#include <QPluginLoader>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "backend.h"
#include "block_edit_cases.h"
#include "web_preview_api.h"

namespace zun_test {

constexpr int kPageWaitMs = 120000;  // the first page also starts the engine's processes

// The renderer of the tests: the operations of the renderer's plug-in class.
class BackendRenderer : public IPagepainter {
public:
    QWidget* create_view(QWidget* parent) override { return pagepaint::backend::create_view(parent); }
    void load_html(QWidget* view, const QString& html, const QUrl& base) override {
        pagepaint::backend::load_html(view, html, base);
    }
    bool supports_pdf_export() const override { return pagepaint::backend::supports_pdf_export(); }
    void export_pdf(QWidget* view, const QString& pdf_path, std::function<void(bool)> done) override {
        pagepaint::backend::export_pdf(view, pdf_path, std::move(done));
    }
    void render_and_export_pdf(QWidget* view, const QString& html, const QUrl& base, const QString& pdf_path,
                               std::function<void(bool)> done) override {
        pagepaint::backend::render_and_export_pdf(view, html, base, pdf_path, std::move(done));
    }
    void set_message_handler(QWidget* view, std::function<void(const QString&)> handler) override {
        pagepaint::backend::set_message_handler(view, std::move(handler));
    }
    bool load_document(QWidget* view, const WebDocument& document) override {
        return pagepaint::backend::load_document(view, document);
    }
};

class PreviewWindow {
public:
    enum class Messages { Raw, EditEvents };

    explicit PreviewWindow(Messages mode = Messages::Raw) {
        provider = load<IMarkdownPreviewProvider>(provider_loader_);
        if (provider == nullptr) return;
        provider->set_pagepainter(renderer);
        window_ = std::make_unique<QMainWindow>();
        window_->resize(900, 700);
        view = provider->create_preview(window_.get());
        window_->setCentralWidget(view);
        if (mode == Messages::Raw) {
            renderer->set_message_handler(view, [this](const QString& message) { messages.append(message); });
        } else {
            provider->set_edit_handler(view, [this](const PreviewEditEvent& event) { events.push_back(event); });
        }
    }
    ~PreviewWindow() {
        window_.reset();
        if (provider != nullptr) provider->set_pagepainter(nullptr);
    }

    bool ready() const { return view != nullptr; }

    void show() {
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), kPageWaitMs));
    }
    QWebEngineView* web() const { return view->findChild<QWebEngineView*>(); }

    // Renders the text and waits until its page has run its script.
    void render(const QString& markdown, int point_size = 11) {
        if (web() != nullptr && web()->page() != nullptr) eval(QStringLiteral("window.zunStale = true"));
        provider->render_markdown(view, markdown, point_size);
        ASSERT_TRUE(wait_for(QStringLiteral("typeof zunRenderDom === 'function' && !window.zunStale")));
    }

    QVariant eval(const QString& script) {
        QWebEngineView* engine = web();
        if (engine == nullptr) {
            ADD_FAILURE() << "the view has no web engine yet";
            return {};
        }
        QVariant result;
        auto done = std::make_shared<bool>(false);
        auto value = std::make_shared<QVariant>();
        engine->page()->runJavaScript(script, [value, done](const QVariant& v) {
            *value = v;
            *done = true;
        });
        if (!QTest::qWaitFor([&] { return *done; }, kPageWaitMs)) ADD_FAILURE() << "no script result";
        return *value;
    }
    bool wait_for(const QString& condition) {
        return QTest::qWaitFor([&] { return eval(condition).toBool(); }, kPageWaitMs);
    }

    // The centre of the first element the selector finds, in view pixels.
    QPoint centre_of(const QString& selector) {
        const QVariantList at =
            eval(QStringLiteral("(function () { var e = document.querySelector(%1); if (!e) return [];"
                                " e.scrollIntoView({block: 'center'}); var b = e.getBoundingClientRect();"
                                " return [b.left + Math.min(b.width / 2, 40), b.top + b.height / 2]; })()")
                     .arg(js_string(selector)))
                .toList();
        if (at.size() != 2) {
            ADD_FAILURE() << "no element " << selector.toStdString();
            return {};
        }
        return QPoint(at[0].toInt(), at[1].toInt());
    }
    QWidget* input() const { return web()->focusProxy(); }

    // Waits for the block editor to close; the kinds of the events since
    // `events` was last cleared.
    std::vector<int> closed_kinds() {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !events.empty() && events.back().kind == PreviewEditEvent::EditEnd; }, kPageWaitMs));
        std::vector<int> kinds;
        for (const PreviewEditEvent& e : events) kinds.push_back(e.kind);
        return kinds;
    }

    // After a case's block was opened: the editor holds the block's source
    // lines, and the host heard of the open alone.
    void expect_opened_as(const BlockEditCase& c) {
        const QString source = QString::fromUtf16(c.text).split(u'\n').mid(c.ls, c.le - c.ls).join(u'\n');
        EXPECT_EQ(eval(QStringLiteral("document.activeElement.value")).toString(), source);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, PreviewEditEvent::EditBegin);
    }

    // After a case of the block-edit table was closed: the events the host
    // got and the text the page renders next, the editor gone.
    void expect_closed_as(const BlockEditCase& c) {
        const std::vector<int> kinds = closed_kinds();
        if (c.posts_edit) {
            ASSERT_EQ(kinds, (std::vector<int>{PreviewEditEvent::EditBegin, PreviewEditEvent::Edit,
                                               PreviewEditEvent::EditEnd}));
            EXPECT_EQ(events[1].first_line, c.ls);
            EXPECT_EQ(events[1].end_line, c.le);
            EXPECT_EQ(events[1].text, QString::fromUtf16(c.typed));
        } else {
            EXPECT_EQ(kinds, (std::vector<int>{PreviewEditEvent::EditBegin, PreviewEditEvent::EditEnd}));
        }
        EXPECT_EQ(eval(QStringLiteral("raw")).toString(), QString::fromUtf16(c.result));
        EXPECT_EQ(eval(QStringLiteral("document.querySelectorAll('textarea').length")).toInt(), 0);
    }

    // A JavaScript string literal of the text.
    static QString js_string(const QString& text) {
        QString out = QStringLiteral("'");
        for (const QChar c : text) {
            if (c == u'\\' || c == u'\'') out += u'\\';
            if (c.unicode() < 0x20 || c == QChar(0x2028) || c == QChar(0x2029)) {
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                continue;
            }
            out += c;
        }
        return out + u'\'';
    }

    BackendRenderer backend;
    IPagepainter* renderer = &backend;
    IMarkdownPreviewProvider* provider = nullptr;
    QWidget* view = nullptr;
    QStringList messages;
    std::vector<PreviewEditEvent> events;

private:
    template <typename Interface>
    static Interface* load(QPluginLoader& loader) {
        QObject* object = loader.instance();
        EXPECT_NE(object, nullptr) << loader.errorString().toStdString();
        return qobject_cast<Interface*>(object);
    }

    QPluginLoader provider_loader_{QStringLiteral(ZUN_DIAGRAM_PREVIEW_PLUGIN)};
    std::unique_ptr<QMainWindow> window_;
};

}  // namespace zun_test
