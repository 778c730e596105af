#include "app/settings_themes/themes/themed_style.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace zun_app {

namespace {

// `pixmap` keeping its shape (alpha) and taking `color` everywhere.
QPixmap tinted(const QPixmap& pixmap, const QColor& color) {
    QPixmap out(pixmap.size());
    out.setDevicePixelRatio(pixmap.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.drawPixmap(0, 0, pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), pixmap.size()), color);
    return out;
}

}  // namespace

ThemedStyle::ThemedStyle(QStyle* base) : QProxyStyle(base ? base : QStyleFactory::create(QStringLiteral("Fusion"))) {}

bool ThemedStyle::is_tinted(StandardPixmap pixmap) {
    switch (pixmap) {
        case SP_DialogCloseButton:
        case SP_DialogOkButton:
        case SP_DialogCancelButton:
        case SP_DialogApplyButton:
        case SP_DialogResetButton:
        case SP_DialogDiscardButton:
        case SP_DialogSaveButton:
        case SP_DialogOpenButton:
        case SP_DialogYesButton:
        case SP_DialogNoButton:
        case SP_DialogHelpButton:
        case SP_DialogNoToAllButton:
        case SP_DialogYesToAllButton:
        case SP_DialogSaveAllButton:
        case SP_DialogAbortButton:
        case SP_DialogRetryButton:
        case SP_DialogIgnoreButton:
        case SP_RestoreDefaultsButton:
        case SP_TitleBarCloseButton:
        case SP_DockWidgetCloseButton:
        case SP_LineEditClearButton:
            return true;
        default:
            return false;
    }
}

QIcon ThemedStyle::standardIcon(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const {
    const QIcon base = QProxyStyle::standardIcon(pixmap, option, widget);
    if (!is_tinted(pixmap) || base.isNull()) return base;
    const QPalette palette = option ? option->palette : widget ? widget->palette() : QApplication::palette();
    QIcon icon;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        const QColor color = palette.color(group, QPalette::ButtonText);
        QList<QSize> sizes = base.availableSizes(mode);
        if (sizes.isEmpty()) sizes = {QSize(16, 16), QSize(32, 32)};
        for (const QSize& size : sizes) icon.addPixmap(tinted(base.pixmap(size, mode), color), mode);
    }
    return icon;
}

}  // namespace zun_app
