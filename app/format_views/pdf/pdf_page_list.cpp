#include "app/format_views/pdf/pdf_page_list.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/format_views/rich/paper/reading_colors.h"
#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {
namespace {

constexpr char kStyle[] =
    "QLabel#pdfPanelHead { color:%1; background:%2; padding:8px 10px; font-size:11px; font-weight:600; "
    "letter-spacing:0.6px; }"
    "QListWidget#pdfPageList { background:%2; border:none; border-right:1px solid %3; }";

constexpr int kSheetWidth = 96;
constexpr int kSheetHeight = 100;

}  // namespace

QSize PdfThumbDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {112, 124}; }

void PdfThumbDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    const ReadingColors colours = reading_colors(t);
    const QRect& r = option.rect;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect sheet(r.x() + (r.width() - kSheetWidth) / 2, r.y() + 8, kSheetWidth, kSheetHeight);
    painter->setPen(selected ? QPen(t.accent, 2) : QPen(t.border, 1));
    painter->setBrush(colours.paper);
    painter->drawRoundedRect(sheet, 2, 2);
    if (index.data(kMatchRole).toBool()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(t.match);
        painter->drawRoundedRect(sheet, 2, 2);
    }
    QFont number = option.font;
    number.setPixelSize(11);
    painter->setFont(number);
    painter->setPen(selected ? t.accent : colours.ink_dim);
    painter->drawText(QRect(QPoint(r.x(), r.y() + 109), QPoint(r.right(), r.bottom() - 1)),
                      Qt::AlignHCenter | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

PdfPageList::PdfPageList(QWidget* parent) : QWidget(parent) {
    setFixedWidth(168);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    head_ = new QLabel(tr("Pages"), this);
    head_->setObjectName(QStringLiteral("pdfPanelHead"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("pdfPageList"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    delegate_ = new PdfThumbDelegate(list_);
    list_->setItemDelegate(delegate_);
    layout->addWidget(head_);
    layout->addWidget(list_, 1);
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit pageActivated(list_->row(item)); });
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &PdfPageList::apply_theme);
    apply_theme();
}

PdfPageList::~PdfPageList() { list_->setItemDelegate(nullptr); }

void PdfPageList::set_page_count(int n) {
    list_->clear();
    for (int page = 1; page <= n; ++page) list_->addItem(QString::number(page));
}

void PdfPageList::set_current_page(int page0) {
    if (page0 < 0 || page0 >= list_->count()) return;
    {
        const QSignalBlocker quiet(list_);
        list_->setCurrentRow(page0);
    }
    list_->scrollToItem(list_->item(page0), QAbstractItemView::PositionAtCenter);
    list_->viewport()->update();
}

void PdfPageList::set_match_pages(const QSet<int>& pages) {
    for (int row = 0; row < list_->count(); ++row) list_->item(row)->setData(PdfThumbDelegate::kMatchRole, pages.contains(row));
    list_->viewport()->update();
}

int PdfPageList::page_count() const { return list_->count(); }

void PdfPageList::apply_theme() {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    setStyleSheet(QString::fromLatin1(kStyle).arg(t.textDim.name(QColor::HexRgb), t.panel.name(QColor::HexRgb),
                                                  css_rgba(t.border)));
    list_->viewport()->update();
}

}  // namespace zun_app
