#include "app/help/window/help_window.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/help/contents/link_resolution.h"
#include "app/help/contents/toc.h"
#include "app/help/search/fold.h"
#include "app/help/window/chip_object.h"
#include "app/settings_themes/settings/font_manager.h"
#include "app/settings_themes/settings/ui_language.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/themes/theme_when_shown.h"

namespace zun_app::help {

namespace {

QPointer<HelpWindow> g_window;

QString item_text(const QString& number, const QString& title) { return number + QStringLiteral("  ") + title; }

// "#RRGGBB" and "#AARRGGBB" as the result rows write their colours.
QString rgb_name(const QColor& colour) { return colour.name(QColor::HexRgb); }
QString argb_name(const QColor& colour) { return colour.name(QColor::HexArgb); }

}  // namespace

void open_help(const HelpTarget& target) {
    if (g_window.isNull()) {
        auto* window = new HelpWindow(ui_language_code(active_ui_language()));
        g_window = window;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [] {
            if (!g_window.isNull()) delete g_window.data();
        });
    }
    HelpWindow* window = g_window.data();
    if (window->isMinimized()) {
        window->showNormal();
    } else {
        window->show();
    }
    const bool empty = target.slug.isEmpty() && target.anchor.isEmpty();
    if (!(empty && window->has_page_shown())) window->navigate(target, 0);
    window->raise();
    window->activateWindow();
}

HelpWindow* HelpWindow::instance() { return g_window.data(); }

HelpWindow::HelpWindow(const QString& language, QWidget* parent) : QWidget(parent), lang(language) {
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Help — Zun"));
    build_layout();
    fill_tree();
    connect_widgets();
    build_menu_bar();

    new ThemeWhenShown(this, [this] { apply_theme(); });
    connect(&FontManager::instance(), &FontManager::fontsChanged, this, [this] {
        browser->setFont(FontManager::instance().editorFont());
        apply_theme();
    });
    browser->setFont(FontManager::instance().editorFont());
    apply_theme();

    QSize size(960, 720);
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        size = QSize(std::min(960, available.width()), std::min(720, available.height()));
    }
    resize(size);
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::build_layout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("helpToolbar"));
    toolbar->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(8, 6, 8, 6);
    const auto make_button = [this, bar](QStyle::StandardPixmap icon, const QString& tip) {
        auto* button = new QToolButton(toolbar);
        button->setIcon(style()->standardIcon(icon));
        button->setToolTip(tip);
        button->setAutoRaise(true);
        bar->addWidget(button);
        return button;
    };
    back_button = make_button(QStyle::SP_ArrowBack, tr("Back"));
    forward_button = make_button(QStyle::SP_ArrowForward, tr("Forward"));
    contents_button = make_button(QStyle::SP_DirHomeIcon, tr("Contents"));
    back_button->setEnabled(false);
    forward_button->setEnabled(false);
    bar->addSpacing(8);
    search_edit = new QLineEdit(toolbar);
    search_edit->setPlaceholderText(tr("Search help"));
    search_edit->setMaxLength(200);
    search_edit->setClearButtonEnabled(true);
    search_edit->setMaximumWidth(420);
    bar->addWidget(search_edit, 1);
    hint_label = new QLabel(tr("Type at least two characters"), toolbar);
    hint_label->setTextFormat(Qt::PlainText);
    hint_label->hide();
    bar->addWidget(hint_label);
    bar->addStretch();
    layout->addWidget(toolbar);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    tree = new QTreeWidget(splitter);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    pages = new QStackedWidget(splitter);
    splitter->addWidget(tree);
    splitter->addWidget(pages);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({268, 692});
    layout->addWidget(splitter, 1);

    browser = new QTextBrowser(pages);
    browser->setFrameShape(QFrame::NoFrame);
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    browser->document()->documentLayout()->registerHandler(kChipObjectType, new ChipObject(this));
    browser->viewport()->installEventFilter(this);
    pages->addWidget(browser);

    auto* results_page = new QWidget(pages);
    auto* results_layout = new QVBoxLayout(results_page);
    results_layout->setContentsMargins(36, 18, 36, 0);
    results_label = new QLabel(results_page);
    results_label->setTextFormat(Qt::PlainText);
    results_layout->addWidget(results_label, 0);
    results_list = new QListWidget(results_page);
    results_list->setWordWrap(true);
    results_list->setFrameShape(QFrame::NoFrame);
    results_list->viewport()->installEventFilter(this);
    results_layout->addWidget(results_list, 1);
    pages->addWidget(results_page);

    auto* missing_page = new QWidget(pages);
    auto* missing_layout = new QVBoxLayout(missing_page);
    missing_layout->addStretch();
    auto* title = new QLabel(tr("Article not found"), missing_page);
    title->setTextFormat(Qt::PlainText);
    QFont title_font = title->font();
    title_font.setWeight(QFont::Bold);
    title_font.setPointSizeF(title_font.pointSizeF() * 1.3);
    title->setFont(title_font);
    missing_layout->addWidget(title, 0, Qt::AlignHCenter);
    missing_label = new QLabel(missing_page);
    missing_label->setWordWrap(true);
    missing_label->setTextFormat(Qt::PlainText);
    missing_label->setAlignment(Qt::AlignHCenter);
    missing_layout->addWidget(missing_label, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* home = new QPushButton(tr("Contents"), missing_page);
    auto* back_again = new QPushButton(tr("Back"), missing_page);
    buttons->addWidget(home);
    buttons->addWidget(back_again);
    buttons->addStretch();
    missing_layout->addLayout(buttons);
    missing_layout->addStretch();
    pages->addWidget(missing_page);
    connect(home, &QPushButton::clicked, this, [this] { navigate({}, 0); });
    connect(back_again, &QPushButton::clicked, this, [this] { back(); });

    search_timer = new QTimer(this);
    search_timer->setSingleShot(true);
    search_timer->setInterval(kSearchPauseMs);

    tree->installEventFilter(this);
    results_list->installEventFilter(this);
}

void HelpWindow::connect_widgets() {
    connect(back_button, &QToolButton::clicked, this, [this] { back(); });
    connect(forward_button, &QToolButton::clicked, this, [this] { forward(); });
    connect(contents_button, &QToolButton::clicked, this, [this] { navigate({}, 0); });
    connect(browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { follow(url); });
    connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { open_tree_item(item); });
    connect(results_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { open_result(item); });
    connect(results_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { open_result(item); });
    connect(search_edit, &QLineEdit::textChanged, search_timer, qOverload<>(&QTimer::start));
    connect(search_timer, &QTimer::timeout, this, [this] { run_search(); });
    auto* clear = new QShortcut(QKeySequence(Qt::Key_Escape), search_edit, nullptr, nullptr, Qt::WidgetShortcut);
    connect(clear, &QShortcut::activated, search_edit, &QLineEdit::clear);
}

void HelpWindow::build_menu_bar() {
    auto* menu_bar = new QMenuBar(this);
    layout()->setMenuBar(menu_bar);
    QMenu* file = menu_bar->addMenu(tr("File"));
    file->addAction(tr("Close"), QKeySequence::Close, this, [this] { close(); });
    QMenu* edit = menu_bar->addMenu(tr("Edit"));
    edit->addAction(tr("Copy"), QKeySequence::Copy, browser, &QTextBrowser::copy);
    edit->addAction(tr("Select All"), QKeySequence::SelectAll, browser, &QTextBrowser::selectAll);
    edit->addSeparator();
    edit->addAction(tr("Find"), QKeySequence::Find, this, [this] {
        search_edit->setFocus(Qt::OtherFocusReason);
        search_edit->selectAll();
    });
    QMenu* view = menu_bar->addMenu(tr("View"));
    view->addAction(tr("Zoom in"), QKeySequence::ZoomIn, this, [this] { zoom_page(1); });
    view->addAction(tr("Zoom out"), QKeySequence::ZoomOut, this, [this] { zoom_page(-1); });
    QMenu* go = menu_bar->addMenu(tr("Go"));
    go->addAction(tr("Back"), QKeySequence::Back, this, [this] { back(); });
    go->addAction(tr("Forward"), QKeySequence::Forward, this, [this] { forward(); });
}

void HelpWindow::zoom_page(int points) {
    if (points > 0) {
        browser->zoomIn(points);
    } else {
        browser->zoomOut(-points);
    }
}

void HelpWindow::fill_tree() {
    for (const TocSection& section : load_toc(lang)) {
        auto* row = new QTreeWidgetItem(tree, {item_text(section.number, section.title)});
        row->setFlags(Qt::ItemIsEnabled);
        const QString label = section.number + QStringLiteral(". ") + section.title;
        for (const TocItem& item : section.items) {
            auto* child = new QTreeWidgetItem(row, {item_text(item.number, item.title)});
            child->setData(0, Qt::UserRole, item.slug);
            section_of.insert(item.slug, label);
        }
    }
}

void HelpWindow::select_in_tree(const QString& slug) {
    const QSignalBlocker blocker(tree);
    tree->setCurrentItem(nullptr);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* section = tree->topLevelItem(i);
        for (int j = 0; j < section->childCount(); ++j) {
            QTreeWidgetItem* row = section->child(j);
            if (row->data(0, Qt::UserRole).toString() != slug) continue;
            section->setExpanded(true);
            tree->setCurrentItem(row);
            return;
        }
    }
}

void HelpWindow::set_page(int index) {
    page = index;
    pages->setCurrentIndex(index);
}

void HelpWindow::update_history_buttons() {
    back_button->setEnabled(!back_stack.isEmpty());
    forward_button->setEnabled(!forward_stack.isEmpty());
}

void HelpWindow::navigate(const HelpTarget& target, int scroll_value) {
    if (has_page) {
        back_stack.append({current, scroll()});
        if (back_stack.size() > kHistoryLimit) back_stack.removeFirst();
        forward_stack.clear();
    }
    render(target, scroll_value);
}

void HelpWindow::back() {
    if (back_stack.isEmpty()) return;
    forward_stack.append({current, scroll()});
    const Visit entry = back_stack.takeLast();
    render(entry.target, entry.scroll_value);
}

void HelpWindow::forward() {
    if (forward_stack.isEmpty()) return;
    back_stack.append({current, scroll()});
    const Visit entry = forward_stack.takeLast();
    render(entry.target, entry.scroll_value);
}

void HelpWindow::follow(const QUrl& url) {
    const ResolvedLink link = resolve_link(current.slug, url.toString());
    if (const auto* target = std::get_if<HelpTarget>(&link)) {
        navigate(*target, 0);
    } else if (const auto* external = std::get_if<ExternalUrl>(&link)) {
        QDesktopServices::openUrl(external->url);
    } else {
        // Named as written in the article: QUrl percent-encodes what it
        // cannot hold ("<b>" becomes "%3Cb%3E"); the page shows plain text.
        const QString href = std::get<InvalidLink>(link).href;
        navigate(HelpTarget{QUrl::fromPercentEncoding(href.toUtf8()), QString()}, 0);
    }
}

void HelpWindow::open_tree_item(const QTreeWidgetItem* item) {
    if (item == nullptr) return;
    const QString slug = item->data(0, Qt::UserRole).toString();
    if (slug.isEmpty()) return;
    navigate({slug, QString()}, 0);
}

void HelpWindow::open_result(const QListWidgetItem* item) {
    if (item == nullptr) return;
    const QString text = search_edit->text().trimmed();
    navigate({item->data(Qt::UserRole).toString(), QString()}, 0);
    query = text;
    highlight_query(true);
}

void HelpWindow::set_query(const QString& text) { search_edit->setText(text); }

int HelpWindow::scroll() const { return browser->verticalScrollBar()->value(); }

void HelpWindow::run_search() {
    const QString q = search_edit->text().trimmed();
    hint_label->setVisible(q.size() == 1);
    if (q.size() < 2) {
        if (q.isEmpty() && !query.isEmpty()) {
            query.clear();
            browser->setExtraSelections({});
        }
        if (page == ResultsPage) set_page(page_before_search == NotFoundPage ? NotFoundPage : ArticlePage);
        return;
    }
    const QList<HelpHit> hits = search(lang, q);
    // Rows and their labels are put in while the list is hidden, so the view
    // lays them out once instead of once per row.
    const bool hidden = results_list->isHidden();
    results_list->setHidden(true);
    results_list->clear();
    int matches = 0;
    for (const HelpHit& hit : hits) {
        auto* row = new QListWidgetItem(results_list);
        row->setData(Qt::UserRole, hit.slug);
        auto* label = new QLabel(result_row(hit, q));
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        label->setContentsMargins(6, 6, 6, 6);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        results_list->setItemWidget(row, label);
        matches += hit.count;
    }
    results_list->setHidden(hidden);
    if (hits.isEmpty()) {
        results_label->setText(tr("Nothing found for “%1”").arg(q));
    } else {
        results_label->setText(tr("Articles: %1 · matches: %2").arg(hits.size()).arg(matches));
    }
    if (page != ResultsPage) page_before_search = page;
    set_page(ResultsPage);
    fit_results();
}

QString HelpWindow::result_row(const HelpHit& hit, const QString& q) const {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const QString folded_query = fold(q);
    const QString folded_snippet = fold(hit.snippet);
    QString marked;
    qsizetype from = 0;
    if (!folded_query.isEmpty()) {
        for (qsizetype at = folded_snippet.indexOf(folded_query, 0); at >= 0;
             at = folded_snippet.indexOf(folded_query, from)) {
            marked += hit.snippet.mid(from, at - from).toHtmlEscaped();
            marked += QStringLiteral("<span style=\"background:%1\">%2</span>")
                          .arg(argb_name(tokens.match), hit.snippet.mid(at, folded_query.size()).toHtmlEscaped());
            from = at + folded_query.size();
        }
    }
    marked += hit.snippet.mid(from).toHtmlEscaped();
    return QStringLiteral("<b>%1</b><br><span style=\"color:%2\">%3 · %4</span><br>%5")
        .arg(hit.title.toHtmlEscaped(), rgb_name(tokens.textFaint), hit.section.toHtmlEscaped(),
             QString::number(hit.count), marked);
}

void HelpWindow::fit_results() {
    const int width = results_list->viewport()->width();
    for (int i = 0; i < results_list->count(); ++i) {
        QListWidgetItem* row = results_list->item(i);
        auto* label = qobject_cast<QLabel*>(results_list->itemWidget(row));
        if (label == nullptr) continue;
        const int height = label->heightForWidth(width);
        row->setSizeHint(height < 0 ? QSize() : QSize(0, height));
    }
}

void HelpWindow::show_not_found(const QString& text) {
    set_page(NotFoundPage);
    missing_label->setText(tr("The link leads to %1, and this help has no such article.").arg(text));
    back_button->setEnabled(!back_stack.isEmpty());
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == browser->viewport()) fit_column();
        if (watched == results_list->viewport()) fit_results();
    } else if (event->type() == QEvent::KeyPress && (watched == tree || watched == results_list)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == tree) {
                open_tree_item(tree->currentItem());
            } else {
                open_result(results_list->currentItem());
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::apply_theme() {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    QPalette base = palette();
    const auto set = [](QPalette& palette, QPalette::ColorRole role, const QColor& colour) {
        palette.setColor(QPalette::All, role, colour);
    };
    set(base, QPalette::Window, tokens.bg);
    set(base, QPalette::WindowText, tokens.text);
    set(base, QPalette::Base, tokens.bg);
    set(base, QPalette::AlternateBase, tokens.panel);
    set(base, QPalette::Text, tokens.text);
    set(base, QPalette::Button, tokens.chrome2);
    set(base, QPalette::ButtonText, tokens.text);
    set(base, QPalette::Highlight, tokens.accentDim);
    set(base, QPalette::HighlightedText, tokens.text);
    set(base, QPalette::Link, tokens.accent);
    set(base, QPalette::LinkVisited, tokens.accent);
    set(base, QPalette::PlaceholderText, tokens.textFaint);
    setPalette(base);
    browser->setPalette(base);
    results_list->setPalette(base);

    QPalette contents = base;
    set(contents, QPalette::Base, tokens.panel);
    set(contents, QPalette::Text, tokens.textDim);
    tree->setPalette(contents);
    QPalette bar = base;
    set(bar, QPalette::Window, tokens.chrome2);
    toolbar->setPalette(bar);
    QPalette faint = base;
    set(faint, QPalette::WindowText, tokens.textFaint);
    for (QLabel* label : {hint_label, results_label, missing_label}) label->setPalette(faint);

    if (has_page && page == ArticlePage) {
        const QString kept = query;
        render({current.slug, QString()}, scroll());
        query = kept;
        highlight_query(false);
    }
}

void HelpWindow::apply_fonts() { browser->setFont(FontManager::instance().editorFont()); }

}  // namespace zun_app::help
