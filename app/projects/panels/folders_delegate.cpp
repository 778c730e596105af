#include "app/projects/panels/folders_delegate.h"

#include <QPainter>
#include <QPainterPath>
#include <QTreeView>

#include <algorithm>

#include "app/projects/panels/multi_root_file_model.h"
#include "app/settings_themes/themes/css_font_family.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/file_type_marks.h"

namespace zun_app {

namespace {

using Model = MultiRootFileModel;

constexpr int kRootIndent = 8;
constexpr int kDepthIndent = 14;
constexpr int kChildIndent = 12;
constexpr int kFolderTextOffset = 39;
constexpr int kFileTextOffset = 35;
constexpr int kMarkOffset = 18;
constexpr int kPathPixels = 10;

bool is_dense(const ThemeTokens& tokens) { return tokens.density == QLatin1String("dense"); }

QFont path_font(const QFont& base, const ThemeTokens& tokens) {
    QFont font = base;
    const QStringList families = font_families(tokens.mono);
    if (!families.isEmpty()) font.setFamilies(families);
    font.setPixelSize(kPathPixels);
    font.setBold(false);
    font.setCapitalization(QFont::MixedCase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return font;
}

void draw_chevron(QPainter& painter, QPointF c, bool expanded, const QColor& color) {
    QPainterPath path;
    if (expanded) {
        path.moveTo(c.x() - 3.5, c.y() - 1.5);
        path.lineTo(c.x() + 3.5, c.y() - 1.5);
        path.lineTo(c.x(), c.y() + 2.5);
    } else {
        path.moveTo(c.x() - 1.5, c.y() - 3.5);
        path.lineTo(c.x() + 2.5, c.y());
        path.lineTo(c.x() - 1.5, c.y() + 3.5);
    }
    path.closeSubpath();
    painter.fillPath(path, color);
}

void draw_folder_glyph(QPainter& painter, int x, int c, const QColor& color) {
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(x + 18, c - 5, 8.25, 3.5), 1.5, 1.5);
    painter.drawRoundedRect(QRectF(x + 18, c - 3, 15, 9), 2, 2);
}

}  // namespace

int FoldersDelegate::row_height(const QFontMetrics& metrics, bool root, bool dense) {
    const int floor = root ? (dense ? 24 : 28) : (dense ? 22 : 24);
    return std::max(metrics.height() + 8, floor);
}

QSize FoldersDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.data(Model::IsSeparatorRole).toBool() || index.data(Model::IsHeaderRole).toBool())
        return {option.rect.width(), kHeadRowHeight};
    const bool root = index.data(Model::IsRootRole).toBool();
    int height = row_height(option.fontMetrics, root, is_dense(ThemeManager::instance().tokens()));
    if (root && index.data(Model::ShowPathRole).toBool()) height += kPathLineHeight;
    return {option.rect.width(), height};
}

void FoldersDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.data(Model::IsSeparatorRole).toBool() || index.data(Model::IsHeaderRole).toBool()) return;
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const QRect r = option.rect;
    const bool root = index.data(Model::IsRootRole).toBool();
    const bool in_active = index.data(Model::InActiveRootRole).toBool();
    const bool active_row = root && in_active;
    const bool selected = option.state & QStyle::State_Selected;
    const int h = row_height(option.fontMetrics, root, is_dense(tokens));

    painter->save();
    if (selected || active_row) {
        painter->fillRect(r, tokens.accentDim);
        painter->fillRect(QRect(r.left(), r.top(), 2, r.height()), tokens.accent);
    } else if (option.state & QStyle::State_MouseOver) {
        QColor hover = tokens.accent;
        hover.setAlphaF(0.06f);
        painter->fillRect(r, hover);
    }

    const int x = root ? r.left() + kRootIndent
                       : r.left() + index.data(Model::DepthRole).toInt() * kDepthIndent + kChildIndent;
    const int c = r.top() + h / 2;
    int text_x = x + kFileTextOffset;
    if (index.data(Model::IsDirRole).toBool()) {
        const auto* view = qobject_cast<const QTreeView*>(option.widget);
        const bool expanded = view != nullptr && view->isExpanded(index);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        draw_chevron(*painter, QPointF(x + 7, r.top() + h / 2.0), expanded, active_row ? tokens.accent : tokens.textFaint);
        draw_folder_glyph(*painter, x, c, active_row ? tokens.accent : tokens.textDim);
        text_x = x + kFolderTextOffset;
    } else {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setFont(option.font);
        draw_file_type_mark(*painter, x + kMarkOffset, c, index.data(Model::SuffixRole).toString(),
                            ThemeManager::instance().mode(), tokens);
    }

    QFont font = option.font;
    QColor color;
    if (root) {
        font.setWeight(QFont::Bold);
        font.setCapitalization(QFont::AllUppercase);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        color = index.data(Model::MissingRole).toBool() ? tokens.textFaint : in_active ? tokens.text : tokens.textDim;
    } else {
        color = selected ? tokens.text : tokens.textDim;
    }
    const int w = std::max(r.right() - text_x - 8, 0);
    painter->setFont(font);
    painter->setPen(color);
    const QString name = QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, w);
    painter->drawText(QRect(text_x, r.top(), w, h), Qt::AlignLeft | Qt::AlignVCenter, name);

    if (root && index.data(Model::ShowPathRole).toBool()) {
        const QFont mono = path_font(option.font, tokens);
        painter->setFont(mono);
        painter->setPen(tokens.textFaint);
        const QString path = QFontMetrics(mono).elidedText(index.data(Model::PathRole).toString(), Qt::ElideMiddle, w);
        painter->drawText(QRect(QPoint(text_x, r.top() + h - 2), QPoint(text_x + w - 1, r.bottom())),
                          Qt::AlignLeft | Qt::AlignVCenter, path);
    }
    painter->restore();
}

}  // namespace zun_app
