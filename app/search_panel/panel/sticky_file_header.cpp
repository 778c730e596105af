#include "app/search_panel/panel/sticky_file_header.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyleOptionViewItem>

#include "app/search_panel/results/search_result_delegate.h"
#include "app/search_panel/results/search_result_model.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {

StickyFileHeader::StickyFileHeader(const SearchResultDelegate* delegate, QWidget* viewport)
    : QWidget(viewport), delegate_(delegate) {
    setObjectName(QStringLiteral("stickyHeader"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

StickyFileHeader::~StickyFileHeader() = default;

void StickyFileHeader::set_index(const QModelIndex& index) {
    index_ = index;
    setProperty("filePath", index.data(SearchResultModel::PathRole));
    update();
}

int StickyFileHeader::row_height(const SearchResultDelegate* delegate, const QModelIndex& index) {
    return delegate->sizeHint(QStyleOptionViewItem(), index).height();
}

void StickyFileHeader::paintEvent(QPaintEvent*) {
    if (!index_.isValid() || delegate_ == nullptr) return;
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const int h = row_height(delegate_, index_);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width(), h);
    option.palette = palette();
    option.font = font();
    option.fontMetrics = fontMetrics();
    QPainter painter(this);
    painter.fillRect(option.rect, tokens.panel);
    delegate_->paint(&painter, option, index_);
    painter.setPen(tokens.border);
    painter.drawLine(0, h - 1, width(), h - 1);
    QLinearGradient shadow(0, h, 0, height());
    shadow.setColorAt(0, QColor(0, 0, 0, 60));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(QRect(0, h, width(), height() - h), shadow);
}

}  // namespace zun_app
