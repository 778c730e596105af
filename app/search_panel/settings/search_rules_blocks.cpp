#include "app/search_panel/settings/search_rules_blocks.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "app/search_panel/rules/search_rule_files.h"
#include "app/search_panel/settings/search_rules_prompts.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/recent_menu_item.h"

namespace zun_app {

namespace {

constexpr char kUseGitignoreKey[] = "settings/search/useGitignore";
constexpr int kExcludeEditorHeight = 96;

}  // namespace

SearchRulesBlocks::SearchRulesBlocks(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("searchRulesBlocks"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    build_all_folders();
    build_file_sets();
    apply_theme();

    SearchRuleFiles& rule_files = SearchRuleFiles::instance();
    connect(&rule_files, &SearchRuleFiles::changed, this, &SearchRulesBlocks::on_file_changed);
    connect(&rule_files, &SearchRuleFiles::readFailed, this, [this] {
        show_error(RuleFile::Excludes);
        show_error(RuleFile::FileSets);
        update_exclude_editor();
        update_set_actions();
    });
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &SearchRulesBlocks::apply_theme);
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString& key) {
        if (key != QLatin1String(kUseGitignoreKey)) return;
        const QSignalBlocker blocker(use_gitignore_);
        use_gitignore_->setChecked(SettingsStore::instance().value(key).toBool());
    });
}

void SearchRulesBlocks::build_all_folders() {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(make_group_head(tr("Rules for all folders")));
    layout->addWidget(
        conflict_bar(RuleFile::Excludes, &SearchRulesBlocks::reload_excludes, &SearchRulesBlocks::keep_excludes));

    use_gitignore_ = new QCheckBox(tr("Respect .gitignore"), this);
    use_gitignore_->setObjectName(QStringLiteral("searchUseGitignore"));
    use_gitignore_->setToolTip(tr("Nested .gitignore files and .git/info/exclude too"));
    use_gitignore_->setChecked(SettingsStore::instance().value(QLatin1String(kUseGitignoreKey)).toBool());
    connect(use_gitignore_, &QCheckBox::toggled, this,
            [](bool on) { SettingsStore::instance().setValue(QLatin1String(kUseGitignoreKey), on); });
    layout->addWidget(use_gitignore_);

    auto* syntax = new QLabel(this);
    syntax->setObjectName(QStringLiteral("searchExcludesSyntax"));
    syntax->setTextFormat(Qt::RichText);
    syntax->setText(
        QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(QStringLiteral("https://git-scm.com/docs/gitignore#_pattern_format"), tr("Syntax").toHtmlEscaped()));
    syntax->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(syntax, &QLabel::linkActivated, this, [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
    layout->addWidget(file_head(RuleFile::Excludes, tr("Exclude"), syntax));

    excludes_ = new QPlainTextEdit(this);
    excludes_->setObjectName(QStringLiteral("searchExcludes"));
    excludes_->setPlaceholderText(tr("One .gitignore pattern per line"));
    excludes_->setFixedHeight(kExcludeEditorHeight);
    excludes_->installEventFilter(this);
    layout->addWidget(excludes_);
    layout->addWidget(error_line(RuleFile::Excludes));
    reload_excludes();
}

bool SearchRulesBlocks::conflict_showing(RuleFile file) const {
    const QWidget* bar = files_[static_cast<int>(file)].conflict;
    return bar != nullptr && !bar->isHidden();
}

void SearchRulesBlocks::apply_pending() {
    if (excludes_->document()->isModified()) leave_editor(RuleFile::Excludes);
    if (patterns_->document()->isModified()) leave_editor(RuleFile::FileSets);
}

void SearchRulesBlocks::discard_pending() {
    excludes_->document()->setModified(false);
    patterns_->document()->setModified(false);
}

void SearchRulesBlocks::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    keep_shown_set();
}

void SearchRulesBlocks::hideEvent(QHideEvent* event) {
    // The file wins where a conflict is open; every other edit is kept.
    if (conflict_showing(RuleFile::Excludes)) reload_excludes();
    if (conflict_showing(RuleFile::FileSets)) keep_shown_set();
    apply_pending();
    QWidget::hideEvent(event);
}

bool SearchRulesBlocks::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == excludes_) leave_editor(RuleFile::Excludes);
        if (watched == patterns_) leave_editor(RuleFile::FileSets);
    }
    return QWidget::eventFilter(watched, event);
}

void SearchRulesBlocks::leave_editor(RuleFile file) {
    if (conflict_showing(file)) return;
    QPlainTextEdit* editor = file == RuleFile::Excludes ? excludes_ : patterns_;
    const bool saved = file == RuleFile::Excludes ? save_excludes() : save_set_patterns();
    if (saved) editor->document()->setModified(false);
}

QStringList SearchRulesBlocks::excludes_of() const {
    const QString text = excludes_->toPlainText();
    if (text.isEmpty()) return {};
    return text.split(QLatin1Char('\n'));
}

void SearchRulesBlocks::reload_excludes() {
    excludes_->setPlainText(SearchRuleFiles::instance().excludes().join(QLatin1Char('\n')));
    excludes_->document()->setModified(false);
    widgets(RuleFile::Excludes).conflict->hide();
    update_exclude_editor();
}

void SearchRulesBlocks::update_exclude_editor() {
    // An exclude file that cannot be read is not written over from here:
    // what it holds now was never shown.
    excludes_->setReadOnly(SearchRuleFiles::instance().error(RuleFile::Excludes).has_value());
}

bool SearchRulesBlocks::save_excludes() {
    SearchRuleFiles& rule_files = SearchRuleFiles::instance();
    // The watcher reads a change only after a pause; an outside save made
    // just now must be seen before anything is written over it.
    rule_files.read(RuleFile::Excludes);
    if (conflict_showing(RuleFile::Excludes)) return false;
    if (rule_files.error(RuleFile::Excludes)) return written(RuleFile::Excludes, false);
    const QStringList lines = excludes_of();
    if (lines == rule_files.excludes()) return true;
    return written(RuleFile::Excludes, rule_files.write_excludes(lines));
}

void SearchRulesBlocks::keep_excludes() {
    if (save_excludes()) excludes_->document()->setModified(false);
}

void SearchRulesBlocks::on_file_changed(RuleFile file) {
    show_error(file);
    const SearchRuleFiles& rule_files = SearchRuleFiles::instance();
    if (file == RuleFile::Excludes) {
        update_exclude_editor();
        if (excludes_of() == rule_files.excludes()) {
            widgets(file).conflict->hide();
            excludes_->document()->setModified(false);
        } else if (!excludes_->document()->isModified()) {
            reload_excludes();
        } else {
            widgets(file).conflict->show();
        }
        return;
    }
    if (!patterns_->document()->isModified() || lines_of() == patterns_of(shown_)) {
        keep_shown_set();
        return;
    }
    widgets(file).conflict->show();
    update_set_actions();
}

void SearchRulesBlocks::reload_block(RuleFile file) {
    if (file == RuleFile::Excludes) {
        reload_excludes();
    } else {
        keep_shown_set();
    }
}

}  // namespace zun_app
