// Where the panel searches: the window's folders, the offered scopes and the
// scope chip with its menu, the roots of a scope, the notices about roots
// still being checked or rebuilt, and the lock chips of project rules.
#include <QAction>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/projects/services/file_table_service.h"
#include "app/search_panel/chips/search_token.h"
#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/themes/css_font_family.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/find_glyphs.h"

namespace zun_app {

namespace {

QString file_name_of(const QString& folder) {
    const QString name = QFileInfo(folder).fileName();
    return name.isEmpty() ? folder : name;
}

// Menu texts built from outside names: '&' is a character, not a mnemonic.
QString menu_text(const QString& text) {
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace

void FindInFilesDock::set_folders(const QString& active, const QStringList& all, const QStringList& project_folders,
                                  const QString& project_name, const QString& project_file) {
    const bool changed = !folders_known_ || active != active_folder_ || project_file != project_file_;
    folders_known_ = true;
    active_folder_ = active;
    all_folders_ = all;
    project_folders_ = project_folders;
    project_name_ = project_name;
    project_file_ = project_file;
    if (changed && SettingsStore::instance().value(QStringLiteral("settings/search/autoScope")).toBool()) {
        apply_auto_scope();
    }
    refresh_scope();
}

void FindInFilesDock::set_fallback_rules(const QHash<QString, std::shared_ptr<const editor::RootRules>>& rules) {
    fallback_rules_ = rules;
}

QList<FindInFilesDock::SearchScope> FindInFilesDock::offered_scopes(const QStringList& project_folders,
                                                                    const QStringList& all) {
    if (all.size() < 2) return {};
    QList<SearchScope> scopes{SearchScope::Folder};
    if (!project_folders.isEmpty()) scopes.append(SearchScope::Project);
    if (project_folders.isEmpty() || project_folders.size() < all.size()) scopes.append(SearchScope::All);
    return scopes;
}

QStringList FindInFilesDock::search_targets(SearchScope scope, const QString& active, const QStringList& project_folders,
                                            const QStringList& all) {
    if (scope == SearchScope::Project && !project_folders.isEmpty()) return project_folders;
    if (scope == SearchScope::All) return all;
    if (!active.isEmpty()) return {active};
    return all;
}

QStringList FindInFilesDock::current_targets() const {
    return search_targets(scope_, active_folder_, project_folders_, all_folders_);
}

void FindInFilesDock::apply_auto_scope() {
    const bool project = !project_folders_.isEmpty() &&
                         offered_scopes(project_folders_, all_folders_).contains(SearchScope::Project);
    scope_ = project ? SearchScope::Project : SearchScope::Folder;
}

void FindInFilesDock::refresh_scope() {
    const QList<SearchScope> offered = offered_scopes(project_folders_, all_folders_);
    if (scope_ != SearchScope::Folder && !offered.contains(scope_)) scope_ = SearchScope::Folder;
    scope_menu_->clear();
    if (!offered.isEmpty()) {
        QAction* title = scope_menu_->addAction(tr("Where to search").toUpper());
        title->setEnabled(false);
        for (const SearchScope scope : offered) {
            QString text;
            if (scope == SearchScope::Project) {
                text = tr("Project \"%1\"").arg(menu_text(project_name_));
            } else if (scope == SearchScope::All) {
                text = tr("All folders");
            } else if (!active_folder_.isEmpty()) {
                text = tr("Folder \"%1\"").arg(menu_text(file_name_of(active_folder_)));
            } else {
                continue;
            }
            QAction* action = scope_menu_->addAction(text);
            action->setCheckable(true);
            action->setData(int(scope));
            connect(action, &QAction::triggered, this, [this, scope] { choose_scope(scope); });
        }
        scope_chip_->setMenu(scope_menu_);
    } else {
        scope_chip_->setMenu(nullptr);
    }
    scope_chip_->set_has_menu(!offered.isEmpty());
    update_scope_token();
    refresh_tokens();
    refresh_check_state();
}

void FindInFilesDock::update_scope_token() {
    QString text;
    if (scope_ == SearchScope::All) {
        text = tr("All folders");
    } else if (scope_ == SearchScope::Project && !project_folders_.isEmpty()) {
        text = tr("%1 · %n folder(s)", "", int(project_folders_.size())).arg(project_name_);
    } else if (!active_folder_.isEmpty()) {
        text = tr("Folder %1").arg(file_name_of(active_folder_));
    } else {
        text = tr("All folders");
    }
    scope_chip_->set_label(text);
    scope_chip_->setToolTip(tr("Where to search"));
    scope_chip_->setVisible(!all_folders_.isEmpty());
    for (QAction* action : scope_menu_->actions()) {
        if (action->data().isValid()) action->setChecked(action->data().toInt() == int(scope_));
    }
}

void FindInFilesDock::choose_scope(SearchScope scope) {
    if (scope == scope_) {
        update_scope_token();
        return;
    }
    scope_ = scope;
    update_scope_token();
    refresh_tokens();
    refresh_check_state();
    if (!query_->text().isEmpty()) start_search();
}

void FindInFilesDock::refresh_check_state() {
    if (check_chip_.frame == nullptr) return;
    FileTableService& service = tables();
    QStringList checking;
    if (targets_were_checking_) {
        for (const QString& root : last_targets_) {
            if (service.is_reconciling(root)) checking.append(root);
        }
    }
    if (checking.size() == 1) {
        check_chip_.text->setText(tr("%1 is being checked — results may be incomplete").arg(file_name_of(checking.first())));
    } else if (checking.size() > 1) {
        check_chip_.text->setText(tr("%1 and %n more are being checked — results may be incomplete", "",
                                     int(checking.size() - 1))
                                      .arg(file_name_of(checking.first())));
    }
    check_chip_.frame->setVisible(!checking.isEmpty());
    done_chip_.frame->setVisible(targets_were_checking_ && checking.isEmpty());
    bool rebuilding = false;
    for (const QString& root : current_targets()) rebuilding = rebuilding || service.is_rebuilding(root);
    rebuild_chip_.frame->setVisible(rebuilding);
}

void FindInFilesDock::set_project_rules(const QHash<QString, QList<ProjectRule>>& rules) {
    project_rules_ = rules;
    refresh_tokens();
}

QList<ProjectRule> FindInFilesDock::shown_locks(const QStringList& targets) const {
    QList<ProjectRule> shown;
    QStringList taken;
    for (const QString& target : targets) {
        const QList<ProjectRule> rules = project_rules_.value(target);
        const bool all_restrict =
            std::all_of(rules.begin(), rules.end(), [](const ProjectRule& rule) { return rule.restricted; });
        for (const ProjectRule& rule : rules) {
            if (taken.contains(rule.project_file)) continue;
            if (all_restrict || (!rule.restricted && !rule.error.isEmpty())) {
                shown.append(rule);
                taken.append(rule.project_file);
            }
        }
    }
    return shown;
}

QString FindInFilesDock::lock_text(const ProjectRule& rule, bool several) {
    if (!rule.restricted) return tr("%1: rules not read").arg(rule.project_name);
    const int n = int(rule.sets.size() + rule.patterns.size()) + (rule.no_extension ? 1 : 0);
    return several ? tr("%1: %n set(s)", "", n).arg(rule.project_name) : tr("Project: %n set(s)", "", n);
}

void FindInFilesDock::show_lock_popup(const ProjectRule& rule, QWidget* anchor) {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("lockPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setMinimumWidth(240);
    popup->setMaximumWidth(380);
    auto* column = new QVBoxLayout(popup);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    const QString main_style = QStringLiteral("color:%1; font-size:12px;").arg(tokens.text.name());
    const QString code_style = QStringLiteral("color:%1; font-family:%2; font-size:11px;")
                                   .arg(tokens.textDim.name(), css_font_families(tokens.mono));
    const QString warn_style = QStringLiteral("color:%1; font-size:11px;").arg(tokens.warn.name());
    const auto add_line = [&](const QString& text, const QString& style, const char* name = nullptr) {
        auto* label = new QLabel(text, popup);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setStyleSheet(style);
        if (name != nullptr) label->setObjectName(QLatin1String(name));
        column->addWidget(label);
        return label;
    };
    QLabel* header = add_line(tr("Project rule \"%1\"").arg(rule.project_name), QString(), "lockHeader");
    QFont font = header->font();
    font.setCapitalization(QFont::AllUppercase);
    header->setFont(font);
    if (rule.restricted) {
        if (!rule.sets.isEmpty()) add_line(tr("Searches only in: %1").arg(rule.sets.join(QStringLiteral(", "))), main_style);
        if (!rule.patterns.isEmpty()) {
            add_line(tr("patterns: %1").arg(rule.patterns.join(QStringLiteral(", "))), code_style);
        }
        if (rule.no_extension) add_line(tr("and in files without an extension"), main_style);
        if (rule.sets.isEmpty() && rule.patterns.isEmpty() && !rule.no_extension) add_line(tr("No file matches"), main_style);
    }
    for (const QString& name : rule.unknown_sets) add_line(tr("Set \"%1\" is unknown to this version").arg(name), warn_style);
    if (!rule.error.isEmpty()) add_line(rule.error, warn_style);
    auto* bottom = new QHBoxLayout;
    auto* path = new QLabel(QStringLiteral(".zun/search.json"), popup);
    path->setTextFormat(Qt::PlainText);
    path->setStyleSheet(QStringLiteral("color:%1; font-family:%2; font-size:11px;")
                            .arg(tokens.textFaint.name(), css_font_families(tokens.mono)));
    bottom->addWidget(path, 1);
    auto* configure = new QToolButton(popup);
    configure->setObjectName(QStringLiteral("lockConfigure"));
    configure->setAutoRaise(true);
    configure->setText(tr("Configure"));
    const QString project_file = rule.project_file;
    connect(configure, &QToolButton::clicked, this, [this, popup, project_file] {
        popup->close();
        emit configureRulesRequested(project_file);
    });
    bottom->addWidget(configure);
    column->addLayout(bottom);
    popup->move(anchor->mapToGlobal(QPoint(0, anchor->height() + 4)));
    popup->show();
}

}  // namespace zun_app
