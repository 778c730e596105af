#include "app/projects/vcs/change_row_delegate.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "app/projects/vcs/change_list_model.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/file_type_marks.h"
#include "editor/PluginAPI/editor_plugin_api.h"

namespace zun_app {

namespace {

constexpr int kHoverAlpha = 34;

QString status_letter(uint32_t status) {
    switch (status) {
        case EDITOR_VCS_STATUS_MODIFIED:
            return QStringLiteral("M");
        case EDITOR_VCS_STATUS_ADDED:
            return QStringLiteral("A");
        case EDITOR_VCS_STATUS_DELETED:
            return QStringLiteral("D");
        case EDITOR_VCS_STATUS_UNTRACKED:
            return QStringLiteral("U");
        case EDITOR_VCS_STATUS_OTHER:
            return QStringLiteral("!");
        default:
            return {};
    }
}

// The option's font, bold and one size smaller, never below 1.
QFont head_font(const QFont& base) {
    QFont font = base;
    font.setWeight(QFont::Bold);
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(std::max(1.0, font.pointSizeF() - 1));
    } else {
        font.setPixelSize(std::max(1, font.pixelSize() - 1));
    }
    return font;
}

int baseline(const QRect& row, const QFontMetrics& metrics) {
    const int centre = (row.top() + row.bottom()) / 2;
    return centre + metrics.ascent() / 2 - 1;
}

void draw_action(QPainter& painter, const QRect& row, bool staged, bool hovered, const ThemeTokens& tokens) {
    const QRect button(row.right() - ChangeRowDelegate::kButtonFromRight, row.top(), ChangeRowDelegate::kButtonWidth,
                       row.height());
    QColor glyph_color = tokens.textFaint;
    if (hovered) {
        QColor fill = staged ? tokens.del : tokens.add;
        glyph_color = fill;
        fill.setAlpha(kHoverAlpha);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(button.left(), row.top() + 4, button.width(), row.height() - 8), 3, 3);
        painter.fillPath(shape, fill);
    }
    painter.setPen(glyph_color);
    painter.drawText(button, Qt::AlignCenter, staged ? QStringLiteral("\u2212") : QStringLiteral("+"));
}

}  // namespace

bool ChangeRowDelegate::in_button(const QRect& row, int x) {
    const int left = row.right() - kButtonFromRight;
    return x >= left && x < left + kButtonWidth;
}

void ChangeRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeManager& themes = ThemeManager::instance();
    const ThemeTokens& tokens = themes.tokens();
    const QRect row = option.rect;
    const bool staged = index.data(ChangeListModel::StagedRole).toBool();
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);

    if (index.data(ChangeListModel::IsHeaderRole).toBool()) {
        painter->fillRect(row, tokens.chrome2);
        const QFont font = head_font(option.font);
        const QFontMetrics metrics(font);
        painter->setFont(font);
        const QString title = staged ? tr("STAGED CHANGES") : tr("CHANGES");
        const int y = baseline(row, metrics);
        painter->setPen(tokens.textDim);
        painter->drawText(row.left() + 12, y, title);
        painter->setPen(tokens.textFaint);
        painter->drawText(row.left() + metrics.horizontalAdvance(title) + 20, y,
                          QString::number(index.data(ChangeListModel::CountRole).toInt()));
        draw_action(*painter, row, staged, hovered, tokens);
        painter->restore();
        return;
    }

    const bool lit = hovered || option.state.testFlag(QStyle::State_Selected);
    if (lit) {
        painter->fillRect(row, tokens.accentDim);
        painter->fillRect(QRect(row.left(), row.top(), 2, row.height()), tokens.accent);
    }
    const QString name = index.data(ChangeListModel::NameRole).toString();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1);
    const int centre = (row.top() + row.bottom()) / 2;
    draw_file_type_mark(*painter, row.left() + 12, centre, ext, themes.mode(), tokens);

    const QFontMetrics metrics(option.font);
    const int y = baseline(row, metrics);
    painter->setFont(option.font);
    painter->setPen(lit ? tokens.text : tokens.textDim);
    painter->drawText(row.left() + 28, y, name);
    const int folder_x = row.left() + metrics.horizontalAdvance(name) + 34;
    const int folder_width = std::max(0, row.right() - folder_x - 50);
    painter->setPen(tokens.textFaint);
    painter->drawText(folder_x, y,
                      metrics.elidedText(index.data(ChangeListModel::FolderRole).toString(), Qt::ElideRight,
                                         folder_width));

    const uint32_t status = index.data(ChangeListModel::StatusRole).toUInt();
    const QString letter = status_letter(status);
    if (!letter.isEmpty()) {
        painter->setPen(status == EDITOR_VCS_STATUS_MODIFIED ? tokens.warn : tokens.add);
        painter->drawText(QRect(row.right() - 22, row.top(), 16, row.height()), Qt::AlignCenter, letter);
    }
    draw_action(*painter, row, staged, hovered, tokens);
    painter->restore();
}

QSize ChangeRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int text_height = QFontMetrics(option.font).height() + 8;
    if (index.data(ChangeListModel::IsHeaderRole).toBool()) return {0, std::max(text_height, 24)};
    return {0, std::max({text_height, ThemeManager::instance().tokens().rowH, 24})};
}

bool ChangeRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !index.isValid()) return false;
    const bool staged = index.data(ChangeListModel::StagedRole).toBool();
    const bool on_button = in_button(option.rect, mouse->position().toPoint().x());
    if (index.data(ChangeListModel::IsHeaderRole).toBool()) {
        if (!on_button) return false;
        const auto& action = staged ? unstage_all : stage_all;
        if (action) action();
        return true;
    }
    const QString path = index.data(ChangeListModel::AbsPathRole).toString();
    if (on_button) {
        const auto& action = staged ? unstage_file : stage_file;
        if (action) action(path);
    } else if (open_diff) {
        open_diff(path, staged);
    }
    return true;
}

}  // namespace zun_app
