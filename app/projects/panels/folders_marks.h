// The small widgets of the folders panel's head bar and project header rows:
// the three-dot menu button, the project icon and the unsaved mark. Each
// paints itself from the current theme.
#pragma once

#include <QToolButton>
#include <QWidget>

namespace zun_app {

// A tool button that shows three dots instead of its text.
class DotsButton : public QToolButton {
    Q_OBJECT

public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The project mark (the panel fixes its size at 18 × 14).
class ProjectIcon : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A warning sign: the project file does not hold what the panel shows (the
// panel fixes its size at 14 × 14).
class UnsavedMark : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zun_app
