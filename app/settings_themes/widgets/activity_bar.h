// The narrow rail at the window's edge with one square icon cell per side
// panel activity (files, search, source control, plug-ins, books) and the
// settings gear pinned to the bottom. Shows the active activity, greys out
// unavailable ones, shows count badges and reports clicks; painted from the
// theme tokens and resized on every theme change.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <vector>

namespace zun_app {

class ActivityBar : public QWidget {
    Q_OBJECT

public:
    struct Item {
        QString id;
        // SVG path data in a 24 x 24 view box; each line is one path element.
        QByteArray path;
        bool enabled = true;
        int badge = 0;  // 0 or below: no badge
        bool bottom = false;  // pinned to the bottom edge
    };

    // The settings item: it opens settings without becoming active.
    static constexpr char kGearId[] = "gear";
    // Its icon.
    static constexpr char kGearResource[] = ":/icons/settings.svg";

    explicit ActivityBar(QWidget* parent = nullptr);

    // Like a click on the item; an unknown or disabled id does nothing.
    void activateItem(const QString& id);
    // Marks the id active without a signal; the id is not checked.
    void setActive(const QString& id);
    void setItemEnabled(const QString& id, bool enabled);
    void setBadge(const QString& id, int badge);

    const std::vector<Item>& items() const { return items_; }
    const QString& active() const { return active_; }

    QRect cell_rect(int index) const;
    // The first item whose cell contains `point`, or -1.
    int hit_test(const QPoint& point) const;

    QSize sizeHint() const override;

signals:
    void activated(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void apply_metrics();
    Item* find(const QString& id);
    // The item's icon drawn in `color` at `side` pixels, rendered once per
    // colour, size and pixel ratio.
    const QPixmap& icon_pixmap(const Item& item, const QColor& color, int side, qreal ratio);

    std::vector<Item> items_;
    QHash<QString, QPixmap> icons_;
    QString active_ = QStringLiteral("files");
};

}  // namespace zun_app
