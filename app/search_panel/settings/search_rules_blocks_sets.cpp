// The "File sets" block: the list of built-in and user sets, the pattern
// editor of the shown set and the set commands.
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/search_panel/rules/file_sets.h"
#include "app/search_panel/rules/search_rule_files.h"
#include "app/search_panel/settings/search_rules_blocks.h"
#include "app/search_panel/settings/search_rules_prompts.h"
#include "app/settings_themes/widgets/recent_menu_item.h"

namespace zun_app {

namespace {

constexpr int kNameRole = Qt::UserRole + 1;
constexpr int kListWidth = 220;

bool is_overridden(const QString& id) {
    for (const file_sets::UserSet& set : file_sets::overrides()) {
        if (set.name == id) return true;
    }
    return false;
}

void add_header(QListWidget* list, const QString& text) {
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(Qt::NoItemFlags);
}

}  // namespace

void SearchRulesBlocks::build_file_sets() {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(make_group_head(tr("File sets")));
    layout->addWidget(
        conflict_bar(RuleFile::FileSets, &SearchRulesBlocks::keep_shown_set, &SearchRulesBlocks::keep_set_patterns));
    layout->addWidget(file_head(RuleFile::FileSets, tr("For the search filter and project rules")));
    layout->addWidget(error_line(RuleFile::FileSets));

    auto* row = new QHBoxLayout;
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("fileSetList"));
    list_->setFixedWidth(kListWidth);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    row->addWidget(list_, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    patterns_ = new QPlainTextEdit(this);
    patterns_->setObjectName(QStringLiteral("fileSetPatterns"));
    patterns_->setPlaceholderText(tr("Patterns, one per line"));
    patterns_->installEventFilter(this);
    column->addWidget(patterns_, 1);
    auto* buttons = new QHBoxLayout;
    const auto add_button = [&](QPushButton*& button, const QString& text, const char* name) {
        button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        buttons->addWidget(button);
    };
    add_button(create_, tr("Create"), "fileSetCreate");
    add_button(copy_, tr("Copy"), "fileSetCopy");
    add_button(rename_, tr("Rename"), "fileSetRename");
    add_button(delete_, tr("Delete"), "fileSetDelete");
    buttons->addStretch(1);
    column->addLayout(buttons);
    name_error_ = new QLabel(this);
    name_error_->setObjectName(QStringLiteral("fileSetNameError"));
    name_error_->setTextFormat(Qt::PlainText);
    name_error_->hide();
    column->addWidget(name_error_);
    row->addLayout(column, 1);
    layout->addLayout(row);

    restore_action_ = new QAction(tr("Restore Built-in"), list_);
    restore_action_->setObjectName(QStringLiteral("fileSetRestore"));
    auto* separator = new QAction(list_);
    separator->setSeparator(true);
    copy_action_ = new QAction(copy_->text(), list_);
    rename_action_ = new QAction(rename_->text(), list_);
    delete_action_ = new QAction(delete_->text(), list_);
    list_->addActions({restore_action_, separator, copy_action_, rename_action_, delete_action_});

    connect(list_, &QListWidget::currentRowChanged, this, &SearchRulesBlocks::show_set);
    connect(create_, &QPushButton::clicked, this, &SearchRulesBlocks::create_set);
    connect(copy_, &QPushButton::clicked, this, &SearchRulesBlocks::copy_set);
    connect(copy_action_, &QAction::triggered, this, &SearchRulesBlocks::copy_set);
    connect(rename_, &QPushButton::clicked, this, &SearchRulesBlocks::rename_set);
    connect(rename_action_, &QAction::triggered, this, &SearchRulesBlocks::rename_set);
    connect(delete_, &QPushButton::clicked, this, &SearchRulesBlocks::remove_shown_set);
    connect(delete_action_, &QAction::triggered, this, &SearchRulesBlocks::remove_shown_set);
    connect(restore_action_, &QAction::triggered, this, &SearchRulesBlocks::remove_shown_set);
    fill_sets(QString());
}

QStringList SearchRulesBlocks::lines_of() const {
    QStringList lines;
    for (const QString& line : patterns_->toPlainText().split(QLatin1Char('\n'))) {
        QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) lines.append(std::move(trimmed));
    }
    return lines;
}

QStringList SearchRulesBlocks::patterns_of(const QString& name) const {
    if (name.isEmpty()) return {};
    return file_sets::resolve(name).value_or(QStringList());
}

void SearchRulesBlocks::fill_sets(const QString& select) {
    {
        const QSignalBlocker blocker(list_);
        list_->clear();
        const auto add_set_item = [&](const QString& text, const QString& name) {
            auto* item = new QListWidgetItem(text, list_);
            item->setData(kNameRole, name);
            if (name == select) list_->setCurrentItem(item);
            return item;
        };
        int group = -1;
        for (const file_sets::BuiltIn& set : file_sets::built_ins()) {
            if (set.group != group) {
                group = set.group;
                add_header(list_, group == 0 ? tr("Languages") : tr("Purpose"));
            }
            QListWidgetItem* item = add_set_item(file_sets::display_name(set), set.id);
            if (!is_overridden(set.id)) continue;
            auto* tag = new QWidget;
            tag->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto* tag_row = new QHBoxLayout(tag);
            tag_row->setContentsMargins(0, 0, 6, 0);
            tag_row->addStretch(1);
            auto* edited = new QLabel(tr("edited"), tag);
            edited->setObjectName(QStringLiteral("fileSetEdited"));
            edited->setTextFormat(Qt::PlainText);
            edited->setStyleSheet(edited_tag_style());
            tag_row->addWidget(edited);
            list_->setItemWidget(item, tag);
        }
        const QList<file_sets::UserSet> mine = file_sets::user_sets();
        if (!mine.isEmpty()) {
            add_header(list_, tr("Yours"));
            for (const file_sets::UserSet& set : mine) add_set_item(set.name, set.name);
        }
        // Tall enough for every row, so that the page scrolls and the list never does.
        list_->setFixedHeight(list_->count() * list_->sizeHintForRow(0) + 2 * list_->frameWidth());
    }
    widgets(RuleFile::FileSets).conflict->hide();
    show_set(list_->currentRow());
}

void SearchRulesBlocks::show_set(int row) {
    const QListWidgetItem* item = row >= 0 ? list_->item(row) : nullptr;
    shown_ = item != nullptr ? item->data(kNameRole).toString() : QString();
    patterns_->setPlainText(patterns_of(shown_).join(QLatin1Char('\n')));
    patterns_->document()->setModified(false);
    name_error_->hide();
    update_set_actions();
}

void SearchRulesBlocks::update_set_actions() {
    const bool error = SearchRuleFiles::instance().error(RuleFile::FileSets).has_value();
    const bool shown = !shown_.isEmpty();
    const bool builtin = shown && file_sets::is_builtin_id(shown_);
    patterns_->setReadOnly(!shown || error);
    create_->setEnabled(!error);
    restore_action_->setEnabled(builtin && !error && is_overridden(shown_));
    copy_action_->setEnabled(shown && !error);
    rename_action_->setEnabled(shown && !builtin && !error);
    delete_action_->setEnabled(shown && !builtin && !error);
    copy_->setEnabled(copy_action_->isEnabled());
    rename_->setEnabled(rename_action_->isEnabled());
    delete_->setEnabled(delete_action_->isEnabled());
}

bool SearchRulesBlocks::save_set_patterns() {
    if (patterns_->isReadOnly()) return true;
    SearchRuleFiles::instance().read(RuleFile::FileSets);
    if (conflict_showing(RuleFile::FileSets)) return false;
    if (SearchRuleFiles::instance().error(RuleFile::FileSets)) return written(RuleFile::FileSets, false);
    if (shown_.isEmpty()) return true;
    const QStringList lines = lines_of();
    if (lines == patterns_of(shown_)) return true;
    return written(RuleFile::FileSets, put_set(shown_, file_sets::UserSet{shown_, lines}));
}

void SearchRulesBlocks::keep_set_patterns() {
    if (save_set_patterns()) patterns_->document()->setModified(false);
}

bool SearchRulesBlocks::put_set(const QString& name, const std::optional<file_sets::UserSet>& set) {
    SearchRuleFiles& rule_files = SearchRuleFiles::instance();
    // Whatever an outside save changed in the other sets is kept.
    rule_files.read(RuleFile::FileSets);
    if (rule_files.error(RuleFile::FileSets)) return false;
    QList<file_sets::UserSet> sets = rule_files.stored_sets();
    sets.removeIf([&](const file_sets::UserSet& stored) {
        return stored.name.compare(name, Qt::CaseInsensitive) == 0 ||
               (set && stored.name.compare(set->name, Qt::CaseInsensitive) == 0);
    });
    if (set) sets.append(*set);
    return rule_files.write_sets(sets);
}

QString SearchRulesBlocks::free_name(const QString& base) const {
    if (!is_taken(base, QString())) return base;
    for (int n = 2;; ++n) {
        const QString name = QStringLiteral("%1 %2").arg(base).arg(n);
        if (!is_taken(name, QString())) return name;
    }
}

bool SearchRulesBlocks::is_taken(const QString& name, const QString& ignore) const {
    if (file_sets::is_builtin_id(name)) return true;
    for (const file_sets::UserSet& set : file_sets::user_sets()) {
        if (set.name != ignore && set.name.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

void SearchRulesBlocks::reject_name() {
    name_error_->setText(tr("A set with this name exists"));
    name_error_->show();
}

void SearchRulesBlocks::add_set(const QString& name, const QStringList& patterns) {
    if (is_taken(name, QString())) return reject_name();
    if (written(RuleFile::FileSets, put_set(name, file_sets::UserSet{name, patterns}))) fill_sets(name);
}

void SearchRulesBlocks::create_set() {
    const std::optional<QString> answer =
        SearchRulesPrompts::current().ask_text(this, tr("New set"), tr("Set name"), free_name(tr("New set")));
    if (!answer) return;
    const QString name = answer->trimmed();
    if (!name.isEmpty()) add_set(name, {});
}

void SearchRulesBlocks::copy_set() {
    const QListWidgetItem* item = list_->currentItem();
    if (item == nullptr || item->data(kNameRole).toString().isEmpty()) return;
    add_set(free_name(tr("%1 (copy)").arg(item->text())), lines_of());
}

void SearchRulesBlocks::rename_set() {
    if (shown_.isEmpty() || file_sets::is_builtin_id(shown_)) return;
    const std::optional<QString> answer =
        SearchRulesPrompts::current().ask_text(this, tr("Set name"), tr("Set name"), shown_);
    if (!answer) return;
    const QString name = answer->trimmed();
    if (name.isEmpty()) return;
    if (is_taken(name, shown_)) return reject_name();
    if (written(RuleFile::FileSets, put_set(shown_, file_sets::UserSet{name, patterns_of(shown_)}))) fill_sets(name);
}

void SearchRulesBlocks::remove_shown_set() {
    if (shown_.isEmpty()) return;
    if (written(RuleFile::FileSets, put_set(shown_, std::nullopt))) keep_shown_set();
}

}  // namespace zun_app
