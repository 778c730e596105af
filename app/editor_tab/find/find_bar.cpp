#include "app/editor_tab/find/find_bar.h"

#include <algorithm>

#include <QBrush>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/editor_tab/find/find_bar_style.h"
#include "app/editor_tab/find/find_history.h"
#include "app/help/help_context.h"
#include "app/help/help_links.h"
#include "app/settings_themes/widgets/find_glyphs.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/themes/theme_when_shown.h"

namespace zun_app {

namespace {

// Both action areas are this wide, and the labels before the fields are as
// wide as makes both fields start at one x: five toggles (32 px, 5 px gaps),
// 10 px and 54 px on the first row equal two toggles, 10 px and 165 px on
// the second.
constexpr int kActionAreaWidth = 318;
constexpr int kFindLabelWidth = 54;
constexpr int kReplaceLabelWidth = 165;

QHBoxLayout* bare_row(QWidget* owner, int spacing) {
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

QLabel* row_label(const QString& text, int width, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The area at the end of a row, its contents pushed right; both rows' areas
// keep one width (fit_action_areas).
QHBoxLayout* add_action_area(QHBoxLayout* row, QWidget* parent, QWidget** area_out) {
    auto* area = new QWidget(parent);
    area->setFixedWidth(kActionAreaWidth);
    QHBoxLayout* layout = bare_row(area, 10);
    layout->addStretch();
    row->addWidget(area);
    *area_out = area;
    return layout;
}

}  // namespace

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("findBar"));
    setAttribute(Qt::WA_StyledBackground);
    help::set_context(this, help::kFindLink);

    regex_ = make_toggle(QStringLiteral(".*"), tr("Regular expression (RE2 syntax)"), "regex", false);
    match_case_ = make_toggle(QStringLiteral("Aa"), tr("Match case"), "matchCase", false);
    whole_word_ = make_toggle(QStringLiteral("\u201C\u201D"), tr("Whole word"), "wholeWord", false);
    wrap_ = make_toggle(QString(), tr("Wrap around"), "wrap", true);
    in_selection_ = make_toggle(QString(), tr("Find in selection"), "inSelection", false);
    highlight_all_ = make_toggle(QString(), tr("Highlight all matches"), "highlightAll", true);
    preserve_case_ = make_toggle(QStringLiteral("AB"), tr("Preserve case"), "preserveCase", false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 9, 14, 9);
    outer->setSpacing(7);

    // Row 1: toggles, "Find:", the needle field, results and buttons.
    auto* row1 = new QHBoxLayout();
    row1->setSpacing(10);
    find_toggles_ = new QHBoxLayout();
    find_toggles_->setSpacing(5);
    for (QToolButton* toggle : {regex_, match_case_, whole_word_, wrap_, in_selection_, highlight_all_}) {
        find_toggles_->addWidget(toggle);
    }
    row1->addLayout(find_toggles_);

    find_label_ = row_label(tr("Find:"), kFindLabelWidth, this);
    find_label_->hide();
    row1->addWidget(find_label_);

    needle_frame_ = make_field(tr("Find"), "find", tr("Recent searches"), &needle_edit_, &needle_chevron_);
    row1->addWidget(needle_frame_, 1);

    QHBoxLayout* action_row = add_action_area(row1, this, &action_area_);
    result_label_ = new QLabel(this);
    result_label_->setObjectName(QStringLiteral("findCount"));
    result_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    action_row->addWidget(result_label_);
    auto* steps = new QHBoxLayout();
    steps->setSpacing(4);
    previous_ = make_button(tr("Previous match (Shift+Enter, Shift+F3)"), "findToggle");
    next_ = make_button(tr("Next match (Enter, F3)"), "findToggle");
    steps->addWidget(previous_);
    steps->addWidget(next_);
    action_row->addLayout(steps);
    find_button_ = make_push_button(tr("Find"), "findNext");
    action_row->addWidget(find_button_);
    close_ = make_button(tr("Close (Esc)"), "findClose");
    close_->setIconSize(QSize(16, 16));
    close_->setProperty("role", QStringLiteral("close"));
    action_row->addWidget(close_);
    outer->addLayout(row1);

    // Row 2, the replace row: preserve case, "Replace:", the replacement
    // field and its buttons.
    replace_row_ = new QWidget(this);
    QHBoxLayout* row2 = bare_row(replace_row_, 10);
    replace_toggles_ = new QHBoxLayout();
    replace_toggles_->setSpacing(5);
    replace_toggles_->addWidget(preserve_case_);
    row2->addLayout(replace_toggles_);
    replace_label_ = row_label(tr("Replace:"), kReplaceLabelWidth, replace_row_);
    row2->addWidget(replace_label_);
    replacement_frame_ = make_field(tr("Replace"), "replace", tr("Recent replacements"), &replacement_edit_,
                                    &replacement_chevron_);
    row2->addWidget(replacement_frame_, 1);
    QHBoxLayout* replace_action_row = add_action_area(row2, replace_row_, &replace_action_area_);
    replace_button_ = make_push_button(tr("Replace"), nullptr);
    replace_all_button_ = make_push_button(tr("Replace All"), nullptr);
    replace_all_button_->setToolTip(tr("Replace all matches in one undo group"));
    replace_action_row->addWidget(replace_button_);
    replace_action_row->addWidget(replace_all_button_);
    auto* close_column = new QWidget(replace_row_);
    close_column->setFixedWidth(16);
    replace_action_row->addWidget(close_column);
    outer->addWidget(replace_row_);

    // The controls.
    connect(needle_edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!cycling_history_) {
            needle_history_pos_ = -1;
            note_needle_edit(text);
        }
        emit_needle_changed();
    });
    connect(replacement_edit_, &QLineEdit::textChanged, this, [this] {
        if (!cycling_history_) replacement_history_pos_ = -1;
    });
    for (QToolButton* toggle : toggles()) {
        connect(toggle, &QToolButton::toggled, this, [this, toggle] { on_toggled(toggle); });
    }
    const auto search_forward = [this] {
        push_needle();
        emit findRequested(1);
    };
    connect(needle_edit_, &QLineEdit::returnPressed, this, search_forward);
    connect(replacement_edit_, &QLineEdit::returnPressed, this, search_forward);
    connect(find_button_, &QPushButton::clicked, this, search_forward);
    connect(next_, &QToolButton::clicked, this, [this] { emit findRequested(1); });
    connect(previous_, &QToolButton::clicked, this, [this] { emit findRequested(-1); });
    connect(replace_button_, &QPushButton::clicked, this, [this] {
        push_needle();
        FindHistory::push(FindHistory::instance().replacements, replacement());
        emit replaceRequested(needle(), replacement(), case_sensitive(), whole_word());
    });
    connect(replace_all_button_, &QPushButton::clicked, this, [this] {
        push_needle();
        FindHistory::push(FindHistory::instance().replacements, replacement());
        emit replaceAllRequested(needle(), replacement(), case_sensitive(), whole_word());
    });
    connect(close_, &QToolButton::clicked, this, [this] {
        commit_current();
        emit closeRequested();
    });
    connect(needle_chevron_, &QToolButton::clicked, this,
            [this] { show_history(needle_chevron_, needle_edit_, FindHistory::instance().needles); });
    connect(replacement_chevron_, &QToolButton::clicked, this, [this] {
        show_history(replacement_chevron_, replacement_edit_, FindHistory::instance().replacements);
    });

    theming_ = new ThemeWhenShown(this, [this] { apply_theme(); });
    replace_row_->hide();
    apply_theme();
}

FindBar::~FindBar() = default;

// Building ---------------------------------------------------------------------

QToolButton* FindBar::make_button(const QString& tool_tip, const char* object_name) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(object_name));
    button->setFixedSize(32, 28);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(15, 15));
    button->setToolTip(tool_tip);
    return button;
}

QToolButton* FindBar::make_toggle(const QString& text, const QString& tool_tip, const char* role, bool checked) {
    QToolButton* toggle = make_button(tool_tip, "findToggle");
    toggle->setText(text);
    toggle->setCheckable(true);
    toggle->setChecked(checked);
    toggle->setProperty("role", QString::fromLatin1(role));
    return toggle;
}

QToolButton* FindBar::make_chevron(const QString& tool_tip) {
    auto* chevron = new QToolButton(this);
    chevron->setObjectName(QStringLiteral("findChevron"));
    chevron->setFocusPolicy(Qt::NoFocus);
    chevron->setCursor(Qt::PointingHandCursor);
    chevron->setFixedSize(19, 24);
    chevron->setIconSize(QSize(15, 15));
    chevron->setToolTip(tool_tip);
    return chevron;
}

QPushButton* FindBar::make_push_button(const QString& text, const char* role) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QStringLiteral("barBtn"));
    button->setFixedHeight(28);
    button->setFocusPolicy(Qt::NoFocus);
    if (role) button->setProperty("role", QString::fromLatin1(role));
    return button;
}

QFrame* FindBar::make_field(const QString& placeholder, const char* role, const QString& chevron_tip,
                            QLineEdit** edit_out, QToolButton** chevron_out) {
    auto* edit = new QLineEdit(this);
    edit->setPlaceholderText(placeholder);
    edit->setProperty("role", QString::fromLatin1(role));
    QToolButton* chevron = make_chevron(chevron_tip);
    *edit_out = edit;
    *chevron_out = chevron;
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("findField"));
    frame->setFixedHeight(30);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 0, 6, 0);
    row->setSpacing(8);
    edit->setObjectName(QStringLiteral("findEdit"));
    edit->installEventFilter(this);
    row->addWidget(edit, 1);
    row->addWidget(chevron);
    return frame;
}

QList<QToolButton*> FindBar::toggles() const {
    return {regex_, match_case_, whole_word_, wrap_, in_selection_, highlight_all_, preserve_case_};
}

// Operations -------------------------------------------------------------------

void FindBar::setNeedle(const QString& needle) { needle_edit_->setText(needle); }

void FindBar::focusNeedle() {
    needle_edit_->setFocus(Qt::OtherFocusReason);
    needle_edit_->selectAll();
}

void FindBar::setStatus(const QString& text) {
    error_status_ = false;
    result_label_->setText(text);
    result_label_->setStyleSheet(
        QStringLiteral("color:%1;").arg(ThemeManager::instance().tokens().textDim.name()));
    fit_action_areas();
}

void FindBar::setErrorStatus(const QString& text) {
    error_status_ = true;
    result_label_->setText(text);
    result_label_->setStyleSheet(QStringLiteral("color:%1;").arg(ThemeManager::instance().tokens().warn.name()));
    fit_action_areas();
}

void FindBar::fit_action_areas() {
    // The status is never cut: the areas widen past their usual width when
    // the text needs it (a long message, a translation), the needle field
    // giving way.
    result_label_->ensurePolished();
    const int needed = action_area_->layout()->sizeHint().width();
    const int width = std::max(kActionAreaWidth, needed);
    action_area_->setFixedWidth(width);
    replace_action_area_->setFixedWidth(width);
}

void FindBar::set_replace_visible(bool visible) {
    replace_visible_ = visible;
    find_toggles_->removeWidget(highlight_all_);
    replace_toggles_->removeWidget(highlight_all_);
    (visible ? replace_toggles_ : find_toggles_)->addWidget(highlight_all_);
    highlight_all_->show();
    replace_row_->setVisible(visible);
    find_label_->setVisible(visible);
}

void FindBar::set_pdf_mode(bool on) {
    if (on) set_replace_visible(false);
    for (QToolButton* toggle : {regex_, in_selection_, highlight_all_}) toggle->setVisible(!on);
}

void FindBar::set_search_enabled(bool enabled) {
    search_enabled_ = enabled;
    for (QToolButton* toggle : toggles()) toggle->setEnabled(enabled);
    // Find in selection stays off limits while regular expressions are on.
    in_selection_->setEnabled(enabled && !use_regex());
    for (QWidget* control : std::initializer_list<QWidget*>{previous_, next_, needle_chevron_, replacement_chevron_,
                                                            needle_edit_, find_button_}) {
        control->setEnabled(enabled);
    }
}

QString FindBar::needle() const { return needle_edit_->text(); }
QString FindBar::replacement() const { return replacement_edit_->text(); }
bool FindBar::case_sensitive() const { return match_case_->isChecked(); }
bool FindBar::whole_word() const { return whole_word_->isChecked(); }
bool FindBar::use_regex() const { return regex_->isChecked(); }
bool FindBar::wrap_around() const { return wrap_->isChecked(); }
bool FindBar::find_in_selection() const { return in_selection_->isChecked(); }
bool FindBar::highlight_matches() const { return highlight_all_->isChecked(); }
bool FindBar::preserve_case() const { return preserve_case_->isChecked(); }

// Keys -------------------------------------------------------------------------

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || (watched != needle_edit_ && watched != replacement_edit_)) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool in_needle = watched == needle_edit_;
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!(key->modifiers() & Qt::ShiftModifier)) return false;  // returnPressed searches forward
            emit findRequested(-1);
            return true;
        case Qt::Key_Escape:
            commit_current();
            emit closeRequested();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int step = key->key() == Qt::Key_Up ? 1 : -1;
            FindHistory& history = FindHistory::instance();
            if (in_needle) {
                cycle_history(needle_edit_, history.needles, needle_history_pos_, step);
            } else {
                cycle_history(replacement_edit_, history.replacements, replacement_history_pos_, step);
            }
            return true;
        }
        default:
            return QWidget::eventFilter(watched, event);
    }
}

// Options ----------------------------------------------------------------------

void FindBar::on_toggled(QToolButton* changed) {
    // Regular expressions and find in selection exclude each other: the one
    // switched on last wins, and the other goes off without a signal.
    if (regex_->isChecked() && in_selection_->isChecked()) {
        QToolButton* other = changed == regex_ ? in_selection_ : regex_;
        const bool blocked = other->blockSignals(true);
        other->setChecked(false);
        other->blockSignals(blocked);
    }
    in_selection_->setEnabled(search_enabled_ && !regex_->isChecked());
    rebuild_icons();
    emit optionsChanged();
}

void FindBar::emit_needle_changed() { emit needleChanged(needle(), case_sensitive(), whole_word()); }

// History ----------------------------------------------------------------------

void FindBar::push_needle() { FindHistory::push(FindHistory::instance().needles, needle()); }

void FindBar::note_needle_edit(const QString& text) {
    if (text.startsWith(last_needle_)) {
        last_needle_ = text;
    } else if (last_needle_.startsWith(text)) {
        // Only deleted from the end: keep the longer needle.
    } else {
        FindHistory::push(FindHistory::instance().needles, last_needle_);
        last_needle_ = text;
    }
}

void FindBar::commit_current() {
    push_needle();
    if (replace_visible_) FindHistory::push(FindHistory::instance().replacements, replacement());
    last_needle_ = needle();
}

void FindBar::cycle_history(QLineEdit* field, const QList<QString>& list, int& position, int step) {
    if (list.isEmpty()) return;
    position += step;
    cycling_history_ = true;
    if (position < 0) {
        position = -1;
        field->clear();
    } else {
        position = std::min(position, static_cast<int>(list.size()) - 1);
        field->setText(list.at(position));
        field->selectAll();
    }
    cycling_history_ = false;
    if (field == needle_edit_) last_needle_ = field->text();
}

void FindBar::show_history(QToolButton* chevron, QLineEdit* field, const QList<QString>& list) {
    if (list.isEmpty()) {
        field->setFocus(Qt::OtherFocusReason);
        return;
    }
    QMenu menu(this);
    for (const QString& entry : list) {
        // An ampersand in an entry is shown, not taken for a mnemonic.
        QAction* action = menu.addAction(QString(entry).replace(QLatin1Char('&'), QStringLiteral("&&")));
        connect(action, &QAction::triggered, field, [field, entry] {
            field->setText(entry);
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
        });
    }
    menu.exec(chevron->mapToGlobal(QPoint(0, chevron->height())));
}

// Theming ----------------------------------------------------------------------

void FindBar::apply_theme() {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    setStyleSheet(find_bar_stylesheet(tokens));

    QPalette palette = needle_edit_->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setBrush(group, QPalette::PlaceholderText, QBrush(tokens.textFaint));
    }
    needle_edit_->setPalette(palette);
    replacement_edit_->setPalette(palette);

    const QString dim = QStringLiteral("color:%1;").arg(tokens.textDim.name());
    if (!error_status_) result_label_->setStyleSheet(dim);
    find_label_->setStyleSheet(dim);
    replace_label_->setStyleSheet(dim);
    rebuild_icons();
    fit_action_areas();
}

void FindBar::rebuild_icons() {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const auto state_colour = [&tokens](const QToolButton* toggle) {
        return toggle->isChecked() ? tokens.accent : tokens.textDim;
    };
    wrap_->setIcon(find_icon(FindGlyph::Return, state_colour(wrap_), 15));
    in_selection_->setIcon(find_icon(FindGlyph::DashedBox, state_colour(in_selection_), 15));
    highlight_all_->setIcon(find_icon(FindGlyph::Box, state_colour(highlight_all_), 15));
    previous_->setIcon(find_icon(FindGlyph::ArrowUp, tokens.textDim, 15));
    next_->setIcon(find_icon(FindGlyph::ArrowDown, tokens.textDim, 15));
    close_->setIcon(find_icon(FindGlyph::Cross, tokens.textDim, 16));
    needle_chevron_->setIcon(find_icon(FindGlyph::Chevron, tokens.textFaint, 15));
    replacement_chevron_->setIcon(find_icon(FindGlyph::Chevron, tokens.textFaint, 15));
}

}  // namespace zun_app
