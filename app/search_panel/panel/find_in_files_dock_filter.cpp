// Which files the panel searches: the filter of file sets and patterns, the
// chips that show and remove its entries, the pattern field with the filter
// menu, and the engine filter of each root.
#include <QLayout>
#include <QLineEdit>

#include <string>
#include <vector>

#include "app/search_panel/chips/search_filter_menu.h"
#include "app/search_panel/chips/search_token.h"
#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/find_glyphs.h"
#include "editor/workspace/search/query_filter.h"

namespace zun_app {

namespace {

std::vector<std::string> utf8_list(const QStringList& patterns) {
    std::vector<std::string> out;
    out.reserve(size_t(patterns.size()));
    for (const QString& pattern : patterns) out.push_back(pattern.toStdString());
    return out;
}

}  // namespace

void FindInFilesDock::set_filter_sets(const FilterSetGroups& groups) {
    filter_sets_ = groups;
    refresh_tokens();
}

void FindInFilesDock::set_project_sets(const QHash<QString, QList<FilterSetItem>>& sets) {
    project_sets_ = sets;
    refresh_menu_groups();
}

void FindInFilesDock::set_set_resolver(SetResolver resolver) { set_resolver_ = std::move(resolver); }

void FindInFilesDock::set_filter(const SearchFilter& filter) {
    filter_ = filter;
    if (filter_menu_ != nullptr) filter_menu_->set_filter(filter_);
    refresh_tokens();
}

void FindInFilesDock::change_filter(const SearchFilter& filter) {
    if (filter == filter_) return;
    set_filter(filter);
}

void FindInFilesDock::refresh_tokens() {
    if (scope_chip_ == nullptr) return;
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    scope_chip_->setIcon(find_icon(FindGlyph::Folder, tokens.textDim, 11));
    scope_chip_->set_chevron_color(tokens.textDim);
    const QList<ProjectRule> locks = shown_locks(current_targets());
    for (SearchToken* chip : std::as_const(lock_chips_)) delete chip;
    lock_chips_.clear();
    for (const ProjectRule& rule : locks) {
        auto* chip = new SearchToken(TokenKind::Lock, token_row_);
        chip->set_label(lock_text(rule, locks.size() >= 2));
        chip->set_warn(!rule.restricted);
        chip->setIcon(find_icon(FindGlyph::Lock, rule.restricted ? tokens.textDim : tokens.warn, 11));
        connect(chip, &SearchToken::clicked, this, [this, rule, chip] { show_lock_popup(rule, chip); });
        token_row_->layout()->addWidget(chip);
        lock_chips_.append(chip);
        chip->show();
    }
    rebuild_filter_tokens();
}

void FindInFilesDock::rebuild_filter_tokens() {
    refresh_menu_groups();
    for (SearchToken* chip : std::as_const(filter_chips_)) {
        chip->hide();
        chip->setParent(nullptr);
        chip->deleteLater();
    }
    filter_chips_.clear();
    QLayout* layout = token_row_->layout();
    layout->removeWidget(add_chip_);
    layout->removeWidget(filter_edit_);
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    // Each chip removes every entry equal to its value from its list.
    const auto add = [&](TokenKind kind, const QString& text, QStringList SearchFilter::*list, const QString& value,
                         const QColor& cross) {
        auto* chip = new SearchToken(kind, token_row_);
        chip->set_label(text);
        chip->set_cross_color(cross);
        connect(chip, &SearchToken::clicked, this, [this, list, value] {
            SearchFilter copy = filter_;
            (copy.*list).removeAll(value);
            change_filter(copy);
        });
        layout->addWidget(chip);
        filter_chips_.append(chip);
        chip->show();
    };
    for (const QString& name : filter_.included_sets) {
        add(TokenKind::Set, filter_label(name), &SearchFilter::included_sets, name, tokens.accent);
    }
    for (const QString& pattern : filter_.included_patterns) {
        add(TokenKind::Pattern, pattern, &SearchFilter::included_patterns, pattern, tokens.textDim);
    }
    for (const QString& name : filter_.excluded_sets) {
        add(TokenKind::Pattern, QLatin1Char('!') + filter_label(name), &SearchFilter::excluded_sets, name, tokens.textDim);
    }
    for (const QString& pattern : filter_.excluded_patterns) {
        add(TokenKind::Pattern, QLatin1Char('!') + pattern, &SearchFilter::excluded_patterns, pattern, tokens.textDim);
    }
    add_chip_->setIcon(find_icon(FindGlyph::Plus, tokens.textFaint, 11));
    layout->addWidget(filter_edit_->isHidden() ? static_cast<QWidget*>(add_chip_) : filter_edit_);
    token_row_->updateGeometry();
}

void FindInFilesDock::refresh_menu_groups() {
    if (filter_menu_ == nullptr) return;
    FilterSetGroups groups = filter_sets_;
    QStringList taken;
    for (const FilterSetItem& item : groups.project) taken.append(item.id.toLower());
    for (const QString& folder : current_targets()) {
        for (const FilterSetItem& item : project_sets_.value(folder)) {
            const QString id = item.id.toLower();
            if (taken.contains(id)) continue;
            taken.append(id);
            groups.project.append(item);
        }
    }
    if (groups == menu_groups_) return;
    menu_groups_ = groups;
    filter_menu_->set_groups(menu_groups_);
    filter_menu_->set_text(filter_edit_->text());
    filter_menu_->set_filter(filter_);
}

QString FindInFilesDock::filter_label(const QString& name) const {
    for (const QList<FilterSetItem>* group :
         {&filter_sets_.languages, &filter_sets_.purpose, &filter_sets_.yours, &filter_sets_.project}) {
        for (const FilterSetItem& item : *group) {
            if (item.id == name) return item.label;
        }
    }
    return name;
}

std::shared_ptr<const editor::QueryFilter> FindInFilesDock::filter_for(const QString& root) const {
    if (filter_ == SearchFilter()) return nullptr;
    const auto expand = [&](const QStringList& sets, const QStringList& patterns) {
        QStringList all;
        if (set_resolver_ && !sets.isEmpty()) all = set_resolver_(root, sets);
        all += patterns;
        return utf8_list(all);
    };
    auto filter = std::make_shared<const editor::QueryFilter>(expand(filter_.included_sets, filter_.included_patterns),
                                                              expand(filter_.excluded_sets, filter_.excluded_patterns),
                                                              true);
    if (filter->include_patterns().empty() && filter->exclude_patterns().empty()) return nullptr;
    return filter;
}

bool FindInFilesDock::filter_admits_nothing(const QString& root) const {
    if (!filter_.included_patterns.isEmpty() || filter_.included_sets.isEmpty()) return false;
    if (!set_resolver_) return true;
    return set_resolver_(root, filter_.included_sets).isEmpty();
}

void FindInFilesDock::cycle_set(const QString& name) {
    SearchFilter copy = filter_;
    if (copy.included_sets.contains(name)) {
        copy.included_sets.removeAll(name);
        copy.excluded_sets.append(name);
    } else if (copy.excluded_sets.contains(name)) {
        copy.excluded_sets.removeAll(name);
    } else {
        copy.included_sets.append(name);
    }
    change_filter(copy);
}

void FindInFilesDock::add_typed_pattern() {
    QString pattern = filter_edit_->text().trimmed();
    const bool exclude = pattern.startsWith(QLatin1Char('!'));
    if (exclude) pattern = pattern.mid(1).trimmed();
    if (pattern.isEmpty()) return;
    SearchFilter copy = filter_;
    QStringList& list = exclude ? copy.excluded_patterns : copy.included_patterns;
    if (list.contains(pattern)) return;
    list.append(pattern);
    filter_edit_->clear();
    change_filter(copy);
}

void FindInFilesDock::open_filter_field() {
    filter_edit_->clear();
    add_chip_->hide();
    filter_edit_->show();
    rebuild_filter_tokens();
    filter_edit_->setFocus(Qt::OtherFocusReason);
    filter_menu_->set_text(QString());
    filter_menu_->set_filter(filter_);
    filter_menu_->popup_under(filter_edit_);
}

void FindInFilesDock::close_filter_field() {
    if (filter_edit_->isHidden()) return;
    filter_edit_->hide();
    filter_menu_->hide();
    filter_edit_->clear();
    add_chip_->show();
    rebuild_filter_tokens();
}

}  // namespace zun_app
