// The parts the two blocks share: the head row of a rule file with its
// commands, the conflict bar, the error line and the theme of them all.
#include <QColor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "app/search_panel/rules/search_rule_files.h"
#include "app/search_panel/settings/search_rules_blocks.h"
#include "app/search_panel/settings/search_rules_prompts.h"
#include "app/settings_themes/themes/css_font_family.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {

namespace {

QString prefix_of(RuleFile file) {
    return file == RuleFile::Excludes ? QStringLiteral("searchExcludes") : QStringLiteral("fileSets");
}

QString translucent(QColor color) {
    color.setAlpha(40);
    return color.name(QColor::HexArgb);
}

QLabel* plain_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

QLabel* SearchRulesBlocks::file_name_label(RuleFile file) {
    QLabel* label = plain_label(QFileInfo(SearchRuleFiles::instance().path(file)).fileName(), this);
    widgets(file).names.append(label);
    return label;
}

QWidget* SearchRulesBlocks::file_head(RuleFile file, const QString& caption, QWidget* after_name) {
    auto* head = new QWidget(this);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(plain_label(caption, head));
    row->addWidget(file_name_label(file));
    if (after_name != nullptr) row->addWidget(after_name);
    row->addStretch(1);

    auto* open = new QPushButton(tr("Open as File"), head);
    open->setObjectName(prefix_of(file) + QStringLiteral("Open"));
    open->setFlat(true);
    open->setCursor(Qt::PointingHandCursor);
    connect(open, &QPushButton::clicked, this, [this, file] { open_as_file(file); });
    row->addWidget(open);

    auto* more = new QToolButton(head);
    more->setObjectName(prefix_of(file) + QStringLiteral("Menu"));
    more->setText(QStringLiteral("⋯"));
    more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more);
    QAction* save_default = menu->addAction(tr("Save as Default"));
    QAction* restore_default = menu->addAction(tr("Restore Default"));
    QAction* reset_factory = menu->addAction(tr("Reset to Factory"));
    connect(menu, &QMenu::aboutToShow, this,
            [restore_default, file] { restore_default->setEnabled(SearchRuleFiles::instance().has_default(file)); });
    connect(save_default, &QAction::triggered, this, [this, file] {
        apply_pending();
        written(file, SearchRuleFiles::instance().save_default(file));
    });
    connect(restore_default, &QAction::triggered, this, [this, file, restore_default] {
        if (!confirm_replace(restore_default->text())) return;
        if (written(file, SearchRuleFiles::instance().restore_default(file))) reload_block(file);
    });
    connect(reset_factory, &QAction::triggered, this, [this, file, reset_factory] {
        if (!confirm_replace(reset_factory->text())) return;
        if (written(file, SearchRuleFiles::instance().reset_factory(file))) reload_block(file);
    });
    more->setMenu(menu);
    row->addWidget(more);
    return head;
}

QWidget* SearchRulesBlocks::conflict_bar(RuleFile file, void (SearchRulesBlocks::*load)(),
                                         void (SearchRulesBlocks::*keep)()) {
    auto* bar = new QWidget(this);
    bar->setObjectName(prefix_of(file) + QStringLiteral("Conflict"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 4, 6, 4);
    row->addWidget(plain_label(tr("The file changed on disk"), bar));
    row->addWidget(file_name_label(file));
    row->addStretch(1);
    const auto add_button = [&](const QString& text, const QString& suffix, void (SearchRulesBlocks::*action)()) {
        auto* button = new QPushButton(text, bar);
        button->setObjectName(prefix_of(file) + suffix);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, bar, action] {
            bar->hide();
            (this->*action)();
        });
        row->addWidget(button);
    };
    add_button(tr("Load"), QStringLiteral("Load"), load);
    add_button(tr("Keep Mine"), QStringLiteral("KeepMine"), keep);
    bar->hide();
    widgets(file).conflict = bar;
    return bar;
}

QLabel* SearchRulesBlocks::error_line(RuleFile file) {
    QLabel* label = plain_label(QString(), this);
    label->setObjectName(prefix_of(file) + QStringLiteral("Error"));
    label->setWordWrap(true);
    label->hide();
    widgets(file).error = label;
    show_error(file);
    return label;
}

void SearchRulesBlocks::apply_theme() {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const QString name_style = QStringLiteral("color:%1; font-family:%2;")
                                   .arg(tokens.textFaint.name(QColor::HexRgb), css_font_families(tokens.mono));
    const QString danger = QStringLiteral("color:%1;").arg(tokens.danger.name(QColor::HexRgb));
    for (FileWidgets& file : files_) {
        for (QLabel* label : file.names) label->setStyleSheet(name_style);
        if (file.error != nullptr) file.error->setStyleSheet(danger);
        if (file.conflict != nullptr) {
            file.conflict->setStyleSheet(QStringLiteral("#%1 { background:%2; border-radius:4px; }")
                                             .arg(file.conflict->objectName(), translucent(tokens.warn)));
        }
    }
    if (name_error_ != nullptr) name_error_->setStyleSheet(danger);
    if (list_ != nullptr) {
        for (QLabel* tag : list_->findChildren<QLabel*>(QStringLiteral("fileSetEdited"))) {
            tag->setStyleSheet(edited_tag_style());
        }
    }
}

QString SearchRulesBlocks::edited_tag_style() {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    return QStringLiteral("color:%1; background:%2; border-radius:3px; padding:0 5px; font-size:10px;")
        .arg(tokens.warn.name(QColor::HexRgb), translucent(tokens.warn));
}

void SearchRulesBlocks::show_error(RuleFile file) {
    QLabel* label = widgets(file).error;
    if (label == nullptr) return;
    const std::optional<RuleFileError> error = SearchRuleFiles::instance().error(file);
    if (!error) {
        label->hide();
        return;
    }
    label->setText(error->line >= 1 ? tr("%1:%2 — %3").arg(error->file, QString::number(error->line), error->message)
                                    : tr("%1 — %2").arg(error->file, error->message));
    label->show();
}

bool SearchRulesBlocks::written(RuleFile file, bool success) {
    if (!success && !SearchRuleFiles::instance().error(file)) {
        QLabel* label = widgets(file).error;
        label->setText(tr("%1 could not be written.").arg(SearchRuleFiles::file_name(file)));
        label->show();
    } else {
        show_error(file);
    }
    return success;
}

bool SearchRulesBlocks::confirm_replace(const QString& title) {
    return SearchRulesPrompts::current().confirm(this, title, tr("The current rules will be replaced."));
}

void SearchRulesBlocks::open_as_file(RuleFile file) {
    apply_pending();
    const QString path = SearchRuleFiles::instance().ensure_file(file);
    if (written(file, !path.isEmpty())) emit openFileRequested(path);
}

}  // namespace zun_app
