// A drop-down for the settings screen: shows one text and opens a
// scrollable menu of items on a press; hand-painted from the theme tokens.
// Setters never emit; choosing another item emits changed() once.
#pragma once

#include <QProxyStyle>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace zun_app {

// The picker menu's style: a long list scrolls inside the menu instead of
// growing past the screen. Every other hint is the application style's.
class ScrollableMenuStyle : public QProxyStyle {
    Q_OBJECT

public:
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* data = nullptr) const override;
};

class Picker : public QWidget {
    Q_OBJECT

public:
    explicit Picker(QWidget* parent);
    ~Picker() override;

    // Replaces the items; a non-empty list without the shown text (exact,
    // case-sensitive) shows its first item.
    void set_items(const QStringList& items);
    // Shows any text, also one that is not among the items.
    void set_value(const QString& value);

    const QStringList& items() const { return items_; }
    const QString& value() const { return value_; }

    QSize sizeHint() const override;

signals:
    void changed(const QString& value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList items_;
    QString value_;
};

}  // namespace zun_app
