// The card that inserts a link or edits the one under the caret: its text
// and its address. The tab runs it with exec() and reads both when it
// returns Accepted; nothing is checked here (an empty address is accepted).
#pragma once

#include <QString>

#include "app/format_views/rich/dialogs/rich_dialog_card.h"

class QLineEdit;

namespace zun_app {

class LinkDialog : public RichDialogCard {
    Q_OBJECT

public:
    static constexpr int kCardWidth = 420;

    LinkDialog(const QString& text, const QString& href, bool editing, QWidget* parent = nullptr);

    // The text as typed, and the address without surrounding white space.
    QString text() const;
    QString href() const;

    QLineEdit* text_field() const { return text_; }
    QLineEdit* address_field() const { return address_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* text_ = nullptr;
    QLineEdit* address_ = nullptr;
};

}  // namespace zun_app
