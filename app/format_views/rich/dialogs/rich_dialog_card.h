// The frame of the rich-document editor's dialogs: a card with a header
// (icon, title, shortcut), a body of labelled fields and widgets, and a
// footer with a hint, Cancel and the primary button, in the theme's
// colours. Where the screen composites, the card floats on a translucent
// window with a soft shadow around it; elsewhere the window is the card
// itself, opaque and square, framed by a 1 px line. Cancel, Escape and
// closing reject; the primary button and Enter accept.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>

class QFrame;
class QGraphicsDropShadowEffect;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zun_app {

class RichDialogCard : public QDialog {
    Q_OBJECT

public:
    // The room around the card for its shadow, where the screen composites.
    static constexpr int kShadowLeft = 48;
    static constexpr int kShadowTop = 32;
    static constexpr int kShadowRight = 48;
    static constexpr int kShadowBottom = 64;

    explicit RichDialogCard(int card_width, QWidget* parent = nullptr);
    ~RichDialogCard() override;

    // The icon at 15 x 15, the title, and the shortcut (its label is shown
    // only when the shortcut is not empty).
    void set_header(const QIcon& icon, const QString& title, const QString& shortcut);
    // A labelled line edit appended to the body, with a hint under it when
    // `hint` is not empty; the card owns it.
    QLineEdit* add_field(const QString& label, bool mono, const QString& hint = QString());
    void add_body_widget(QWidget* widget);
    void set_footer(const QString& hint, const QString& primary_label);

    // The top-left corner that puts the centre of a dialog of `own` size on
    // the centre of `window` (integer halves).
    static QPoint centred_position(const QRect& window, const QSize& own);

    // Whether the card floats with its shadow on a translucent window.
    bool translucent() const { return translucent_; }
    QPushButton* primary_button() const { return primary_; }
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void apply_card_theme();
    // Window attributes, margins and shadow for a screen that composites or not.
    void follow_compositing(bool translucent);

    int card_width_;
    QFrame* card_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* header_icon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* shortcut_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QWidget* footer_ = nullptr;
    QLabel* footer_hint_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* primary_ = nullptr;
    QVBoxLayout* outer_ = nullptr;
    QGraphicsDropShadowEffect* shadow_ = nullptr;
    bool translucent_ = false;
};

}  // namespace zun_app
