// The application's widget style: Fusion, with the icons it draws for dialog
// and title-bar buttons in the palette's button-text colour, so that a Close
// button reads on a dark theme as on a light one (Fusion's own are black).
#pragma once

#include <QProxyStyle>

namespace zun_app {

class ThemedStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Takes `base` (Fusion when null).
    explicit ThemedStyle(QStyle* base = nullptr);

    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // The standard pixmaps recoloured here.
    static bool is_tinted(StandardPixmap pixmap);
};

}  // namespace zun_app
