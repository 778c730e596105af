#include "app/format_views/rich/dialogs/link_dialog.h"

#include <QLineEdit>

#include "app/format_views/rich/glyphs/doc_glyphs.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {

LinkDialog::LinkDialog(const QString& text, const QString& href, bool editing, QWidget* parent)
    : RichDialogCard(kCardWidth, parent) {
    set_header(doc_icon(DocGlyph::Link, ThemeManager::instance().tokens().accent, 15),
               editing ? tr("Edit link") : tr("Insert link"), QStringLiteral("Ctrl K"));
    // Line edits hold plain text: a link's text or address is never markup here.
    text_ = add_field(tr("Text"), false);
    text_->setText(text);
    address_ = add_field(tr("Address"), true, tr("URL · #anchor in the document · path to a project file"));
    address_->setText(href);
    set_footer(tr("Esc — cancel · Enter — insert"), tr("Insert"));
}

QString LinkDialog::text() const { return text_->text(); }

QString LinkDialog::href() const { return address_->text().trimmed(); }

void LinkDialog::showEvent(QShowEvent* event) {
    RichDialogCard::showEvent(event);
    address_->setFocus(Qt::OtherFocusReason);
    address_->selectAll();
}

}  // namespace zun_app
