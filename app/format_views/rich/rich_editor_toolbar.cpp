// The rich-document tab's formatting toolbar: built from what the format can
// store, styled from the theme, its icons tinted by their checked state.
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "app/format_views/rich/glyphs/doc_glyphs.h"
#include "app/format_views/rich/paper/paper_text_edit.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/format_views/zoom/zoom_control.h"
#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "richtext/document_properties.h"
#include "richtext/rich_format_codec.h"

namespace zun_app {
namespace {

constexpr char kGlyphProperty[] = "docGlyph";
constexpr char kSvgProperty[] = "svgIcon";

// The SVG resource drawn into a square of `size` device-independent pixels
// at `ratio`, every drawn pixel in `color`.
QIcon tinted_svg(const QString& resource, const QColor& color, int size, qreal ratio) {
    const int pixels = static_cast<int>(std::lround(size * ratio));
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    if (!renderer.isValid()) return {};
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    return QIcon(pixmap);
}

}  // namespace

void RichEditorWidget::build_toolbar() {
    // A new codec may build another toolbar in place of the old one.
    QWidget* old = toolbar_;
    lockable_controls_.clear();
    tinted_buttons_.clear();
    bold_ = italic_ = underline_ = strikethrough_ = nullptr;
    bullet_list_ = numbered_list_ = nullptr;
    align_left_ = align_center_ = align_right_ = justify_ = nullptr;
    link_ = image_ = nullptr;

    toolbar_ = new QWidget(this);
    toolbar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    toolbar_->setFixedHeight(42);
    toolbar_->setObjectName(QStringLiteral("docToolbar"));
    toolbar_->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(toolbar_);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(2);

    const uint32_t features = codec_ != nullptr ? codec_->features()
                                                : richtext::kFeatureUnderline | richtext::kFeatureAlignment |
                                                      richtext::kFeatureLists;
    style_box_ = build_style_combo();
    row->addWidget(style_box_, 0, Qt::AlignVCenter);
    add_tool_sep(row);
    bold_ = add_tool_btn(row, DocGlyph::Bold, tr("Bold"), true, "bold", "docToggle", &RichEditorWidget::toggle_bold);
    italic_ = add_tool_btn(row, DocGlyph::Italic, tr("Italic"), true, "italic", "docToggle",
                           &RichEditorWidget::toggle_italic);
    if (features & richtext::kFeatureUnderline) {
        underline_ = add_tool_btn(row, DocGlyph::Underline, tr("Underline"), true, "underline", "docToggle",
                                  &RichEditorWidget::toggle_underline);
    }
    strikethrough_ = add_tool_btn(row, DocGlyph::Strikethrough, tr("Strikethrough"), true, "strike", "strikeToggle",
                                  &RichEditorWidget::toggle_strikethrough);
    if (features & richtext::kFeatureLists) {
        add_tool_sep(row);
        bullet_list_ = add_tool_btn(row, DocGlyph::BulletList, tr("Bullet list"), true, "bulletList", "docToggle",
                                    &RichEditorWidget::bullet_list);
        numbered_list_ = add_tool_btn(row, DocGlyph::NumberedList, tr("Numbered list"), true, "numberedList",
                                      "docToggle", &RichEditorWidget::numbered_list);
    }
    if (features & richtext::kFeatureAlignment) {
        add_tool_sep(row);
        align_left_ = add_tool_btn(row, DocGlyph::AlignLeft, tr("Align left"), true, "alignLeft", "docToggle",
                                   &RichEditorWidget::align_left);
        align_center_ = add_tool_btn(row, DocGlyph::AlignCenter, tr("Align centre"), true, "alignCenter", "docToggle",
                                     &RichEditorWidget::align_center);
        align_right_ = add_tool_btn(row, DocGlyph::AlignRight, tr("Align right"), true, "alignRight", "docToggle",
                                    &RichEditorWidget::align_right);
        justify_ = add_tool_btn(row, DocGlyph::Justify, tr("Justify"), true, "alignJustify", "docToggle",
                                &RichEditorWidget::align_justify);
    }
    add_tool_sep(row);
    link_ = add_tool_btn(row, DocGlyph::Link, tr("Link… · Ctrl+K"), true, "link", "linkToggle",
                         &RichEditorWidget::link_action);
    image_ = add_tool_btn(row, DocGlyph::Image, tr("Image…"), false, "image", "imageBtn",
                          &RichEditorWidget::insert_image_dialog);
    row->addStretch(1);

    zoom_control_ = new ZoomControl(toolbar_);
    row->addWidget(zoom_control_, 0, Qt::AlignVCenter);
    if (zoom_model_ != nullptr) zoom_control_->bind(zoom_model_);

    description_separator_ = new QFrame(toolbar_);
    description_separator_->setObjectName(QStringLiteral("docSep"));
    description_separator_->setAttribute(Qt::WA_StyledBackground);
    description_separator_->setFixedSize(1, 18);
    row->addWidget(description_separator_, 0, Qt::AlignVCenter);

    description_toggle_ = new QToolButton(toolbar_);
    description_toggle_->setObjectName(QStringLiteral("descToggle"));
    description_toggle_->setProperty(kSvgProperty, QString::fromLatin1(kShowDescriptionIcon));
    description_toggle_->setFixedSize(26, 26);
    description_toggle_->setIconSize(QSize(18, 18));
    description_toggle_->setToolTip(tr("Edit metadata (description)"));
    description_toggle_->setAutoRaise(true);
    description_toggle_->setCheckable(true);
    connect(description_toggle_, &QToolButton::clicked, this, &RichEditorWidget::toggle_description);
    row->addWidget(description_toggle_, 0, Qt::AlignVCenter);
    tinted_buttons_.append(description_toggle_);

    // What the document and its mode show carries over to a new toolbar.
    const bool has_metadata = paper_->document()->property(richtext::kPropMetadata).isValid();
    description_separator_->setVisible(has_metadata);
    description_toggle_->setVisible(has_metadata);
    if (description_shown_) set_description_mode(true);

    if (old != nullptr) {
        delete column_->replaceWidget(old, toolbar_);
        // Out of the tab at once; deleted once no signal of it runs.
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    } else {
        column_->insertWidget(0, toolbar_);
    }

    apply_icon_theme();
    apply_toolbar_theme();
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, toolbar_, [this] {
        apply_icon_theme();
        apply_toolbar_theme();
    });
    sync_paragraph_combo();
    sync_format_state();
}

QComboBox* RichEditorWidget::build_style_combo() {
    auto* box = new QComboBox(toolbar_);
    box->setObjectName(QStringLiteral("docHeading"));
    box->setMinimumWidth(130);
    box->setFixedHeight(28);
    box->setToolTip(tr("Paragraph style"));
    // The fonts of the styles start from the box's own font as built.
    style_box_font_ = box->font();
    const uint32_t styles = codec_ != nullptr ? codec_->paragraph_styles() : 0;
    struct Entry {
        ParaStyle style;
        QString label;
        const char* key;
    };
    std::vector<Entry> entries = {
        {Body, tr("Body"), "body"},
        {Heading1, tr("Heading 1"), "h1"},
        {Heading2, tr("Heading 2"), "h2"},
        {Heading3, tr("Heading 3"), "h3"},
    };
    if (styles & richtext::kParagraphQuote) entries.push_back({Quote, tr("Quote"), "quote"});
    if (styles & richtext::kParagraphCode) entries.push_back({Code, tr("Code"), "code"});
    for (const Entry& entry : entries) {
        box->addItem(entry.label, static_cast<int>(entry.style));
        const int index = box->count() - 1;
        box->setItemData(index, style_font(entry.style), Qt::FontRole);
        box->setItemData(index, QString::fromLatin1(entry.key), Qt::UserRole + 1);
    }
    connect(box, &QComboBox::activated, this,
            [this, box](int index) { apply_paragraph_style(static_cast<ParaStyle>(box->itemData(index).toInt())); });
    lockable_controls_.append(box);
    return box;
}

QToolButton* RichEditorWidget::add_tool_btn(QHBoxLayout* row, DocGlyph glyph, const QString& tip, bool checkable,
                                            const char* role, const char* object_name,
                                            void (RichEditorWidget::*action)()) {
    auto* button = new QToolButton(toolbar_);
    button->setProperty(kGlyphProperty, static_cast<int>(glyph));
    button->setProperty("role", QString::fromLatin1(role));
    button->setFixedSize(26, 26);
    button->setIconSize(QSize(16, 16));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCheckable(checkable);
    button->setObjectName(QString::fromLatin1(object_name));
    connect(button, &QToolButton::clicked, this, action);
    row->addWidget(button, 0, Qt::AlignVCenter);
    lockable_controls_.append(button);
    tinted_buttons_.append(button);
    return button;
}

void RichEditorWidget::add_tool_sep(QHBoxLayout* row) {
    auto* holder = new QWidget(toolbar_);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(5, 0, 5, 0);
    layout->setSpacing(0);
    auto* line = new QFrame(holder);
    line->setObjectName(QStringLiteral("docSep"));
    line->setAttribute(Qt::WA_StyledBackground);
    line->setFixedSize(1, 18);
    layout->addWidget(line);
    row->addWidget(holder, 0, Qt::AlignVCenter);
}

void RichEditorWidget::retint(QToolButton* button) {
    if (button == nullptr) return;
    const ThemeTokens& t = ThemeManager::instance().tokens();
    const QVariant glyph = button->property(kGlyphProperty);
    if (glyph.isValid()) {
        button->setIcon(doc_icon(static_cast<DocGlyph>(glyph.toInt()), button->isChecked() ? t.accent : t.textDim, 16));
        return;
    }
    const QString resource = button->property(kSvgProperty).toString();
    if (!resource.isEmpty()) button->setIcon(tinted_svg(resource, t.text, 18, button->devicePixelRatioF()));
}

void RichEditorWidget::apply_icon_theme() {
    for (QToolButton* button : tinted_buttons_) retint(button);
}

void RichEditorWidget::apply_toolbar_theme() {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    toolbar_->setStyleSheet(
        QStringLiteral(
            "QWidget#docToolbar { background:%1; border-bottom:1px solid %2; }"
            "QToolButton#docToggle, QToolButton#strikeToggle, QToolButton#linkToggle, QToolButton#imageBtn "
            "{ border:none; border-radius:%3px; background:transparent; }"
            "QToolButton#docToggle:hover, QToolButton#strikeToggle:hover, QToolButton#linkToggle:hover, "
            "QToolButton#imageBtn:hover { background:%6; }"
            "QToolButton#docToggle:checked, QToolButton#strikeToggle:checked, QToolButton#linkToggle:checked, "
            "QToolButton#docToggle:checked:hover, QToolButton#strikeToggle:checked:hover, "
            "QToolButton#linkToggle:checked:hover { background:%4; }"
            "QComboBox#docHeading { border:1px solid %2; border-radius:%3px; padding:0 10px; color:%5; "
            "background:transparent; }"
            "QFrame#docSep { background:%2; }")
            .arg(t.chrome2.name(QColor::HexRgb), css_rgba(t.border), QString::number(t.radius - 1),
                 css_rgba(t.accentDim), t.text.name(QColor::HexRgb), css_rgba(t.hover)));
}

}  // namespace zun_app
