// The striped area at the top of the image dialog: it says that a picture
// can be dropped or browsed for, and runs its click callback on any press.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace zun_app {

class ImageDropZone : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 108;

    explicit ImageDropZone(QWidget* parent = nullptr);

    void set_click_callback(std::function<void()> callback) { on_click_ = std::move(callback); }
    void apply_theme();

    QLabel* text_label() const { return text_; }
    QLabel* hint_label() const { return hint_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* hint_ = nullptr;
    std::function<void()> on_click_;
};

}  // namespace zun_app
