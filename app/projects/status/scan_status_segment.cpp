#include "app/projects/status/scan_status_segment.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QLocale>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/find_glyphs.h"
#include "app/settings_themes/widgets/plain_tool_tip.h"

namespace zun_app {

namespace {

constexpr int kFontPixels = 12;
constexpr int kHeaderPixels = 10;
constexpr qreal kHeaderSpacing = 0.8;
constexpr int kGlyphSize = 13;
constexpr int kIconWidth = 15;
constexpr int kPathWidth = 320;
constexpr int kBarWidth = 90;
constexpr int kBarHeight = 4;
constexpr uint64_t kMebibyte = uint64_t{1} << 20;

QString number(uint64_t value) { return QLocale().toString(static_cast<qulonglong>(value)); }

uint64_t percent(uint64_t done, uint64_t total) { return total == 0 ? 0 : std::min<uint64_t>(done * 100 / total, 100); }

QLabel* plain_label(const QString& text, const char* name) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    if (name != nullptr) label->setObjectName(QLatin1String(name));
    return label;
}

}  // namespace

ScanStatusSegment::ScanStatusSegment(QWidget* parent)
    : ScanStatusSegment(FileTableService::instance(), ContentIndexService::instance(), parent) {}

ScanStatusSegment::ScanStatusSegment(FileTableService& tables, ContentIndexService& index, QWidget* parent)
    : QToolButton(parent), tables_(tables), index_(index) {
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    QFont small = font();
    small.setPixelSize(kFontPixels);
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    small.setFeature(QFont::Tag("tnum"), 1);
#endif
    setFont(small);
    hide();

    popup_ = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint);
    popup_->setObjectName(QStringLiteral("foldersPopup"));
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(8);
    popup_->installEventFilter(this);

    connect_services();
    apply_theme();
    refresh();
}

void ScanStatusSegment::connect_services() {
    connect(this, &QToolButton::clicked, this, [this] { show_folders(this); });
    connect(&tables_, &FileTableService::progressChanged, this, &ScanStatusSegment::refresh);
    connect(&tables_, &FileTableService::reconcileFinished, this, &ScanStatusSegment::note_finished);
    connect(&index_, &ContentIndexService::progressChanged, this, [this] { apply_index(index_.progress()); });
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &ScanStatusSegment::apply_theme);
}

void ScanStatusSegment::refresh() {
    building_ = index_.progress();
    apply(tables_.progress());
}

void ScanStatusSegment::add_folder(const QString& root) {
    stretch_.insert(root);
    if (!folders_.contains(root)) folders_.append(root);
}

void ScanStatusSegment::apply(const FileTableService::Progress& progress) {
    files_ = progress;
    if (files_.checking) {
        for (const QString& root : files_.queued) add_folder(root);
    } else {
        stretch_.clear();
    }
    update_shown();
    if (popup_->isVisible()) {
        rebuild_popup();
        place_popup();
    }
}

void ScanStatusSegment::apply_index(const ContentIndexService::Progress& progress) {
    building_ = progress;
    update_shown();
}

void ScanStatusSegment::note_finished(const QString& root) { add_folder(root); }

QString ScanStatusSegment::folder_name(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

QString ScanStatusSegment::number_text() const {
    const QString amount = files_.files_expected != 0
                               ? tr("%1 %").arg(number(percent(files_.files_done, files_.files_expected)))
                               : number(files_.files_done);
    const qsizetype stretch = stretch_.size();
    if (stretch <= 1) return amount;
    const qsizetype position = std::max<qsizetype>(stretch - files_.queued.size() + 1, 1);
    return tr("%1 of %2 · %3").arg(number(position), number(stretch), amount);
}

void ScanStatusSegment::update_shown() {
    const QString work = tr("Background work on folders");
    if (files_.checking) {
        setText(number_text());
        setToolTip(work);
    } else if (building_.active) {
        const QString name = folder_name(building_.root);
        if (building_.finishing) {
            setText(tr("Index: finishing"));
            setToolTip(plain_tool_tip(tr("Content index: %1 · writing the report").arg(name)));
        } else {
            setText(tr("Index %1 %").arg(number(percent(building_.bytes_done, building_.bytes_total))));
            setToolTip(plain_tool_tip(tr("Content index: %1 · files %2 of %3 · %4 of %5 MB")
                                          .arg(name, number(building_.files_done), number(building_.files_total),
                                               number(building_.bytes_done / kMebibyte),
                                               number(building_.bytes_total / kMebibyte))));
        }
    } else {
        setToolTip(work);
    }
    setVisible(files_.checking || building_.active);
}

ScanStatusSegment::FolderRow ScanStatusSegment::make_row() {
    FolderRow r;
    r.row = new QWidget;
    r.row->setObjectName(QStringLiteral("folderRow"));
    auto* row_layout = new QHBoxLayout(r.row);
    row_layout->setContentsMargins(0, 0, 0, 0);
    row_layout->setSpacing(8);
    r.icon = new QLabel;
    r.icon->setFixedWidth(kIconWidth);
    r.icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    r.icon->setTextFormat(Qt::PlainText);
    row_layout->addWidget(r.icon, 0, Qt::AlignTop);
    r.texts = new QVBoxLayout;
    r.texts->setSpacing(1);
    r.name = plain_label({}, "folderName");
    r.path = plain_label({}, "folderPath");
    r.path->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    r.state = plain_label({}, "folderState");
    r.texts->addWidget(r.name);
    r.texts->addWidget(r.path);
    r.texts->addWidget(r.state);
    row_layout->addLayout(r.texts, 1);
    return r;
}

// The rows are kept from one rebuild to the next and only their contents
// change (the folder list only grows): making and styling every row again
// on each report would cost more than a frame for a long list.
void ScanStatusSegment::rebuild_popup() {
    auto* layout = static_cast<QVBoxLayout*>(popup_->layout());
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    // The marks' colours are rules of the popup's own sheet (a sheet per
    // label would be polished on its own, row by row); set only when changed.
    const QString sheet = QStringLiteral("#foldersPopup{background:%1; border:1px solid %2;}"
                                         "QLabel{background:transparent; color:%3;}"
                                         "#folderPath,#folderState,#foldersHeader{color:%4;}"
                                         "QProgressBar{background:%2; border:none;}"
                                         "QProgressBar::chunk{background:%5;}")
                              .arg(tokens.elevated.name(), tokens.border.name(), tokens.text.name(),
                                   tokens.textDim.name(), tokens.accent.name()) +
                          QStringLiteral("QLabel[mark=\"done\"]{color:%1;}"
                                         "QLabel[mark=\"failed\"],#folderState[failed=\"true\"]{color:%2;}")
                              .arg(tokens.add.name(), tokens.warn.name());
    if (popup_->styleSheet() != sheet) popup_->setStyleSheet(sheet);

    if (header_ == nullptr) {
        header_ = plain_label({}, "foldersHeader");
        QFont header_font = header_->font();
        header_font.setPixelSize(kHeaderPixels);
        header_font.setLetterSpacing(QFont::AbsoluteSpacing, kHeaderSpacing);
        header_->setFont(header_font);
        layout->addWidget(header_);
        header_->show();
    }
    header_->setText(tr("Folders").toUpper());

    while (rows_.size() > static_cast<size_t>(folders_.size())) {
        delete rows_.back().row;
        rows_.pop_back();
    }
    while (rows_.size() < static_cast<size_t>(folders_.size())) {
        rows_.push_back(make_row());
        layout->addWidget(rows_.back().row);
        rows_.back().row->show();
    }

    const QFontMetrics fixed_metrics(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QPixmap checking_glyph = find_icon(FindGlyph::Folder, tokens.textDim, kGlyphSize).pixmap(kGlyphSize, kGlyphSize);
    const auto restyle = [](QLabel* label, const char* property, const QVariant& value) {
        if (label->property(property) == value) return;
        label->setProperty(property, value);
        label->style()->unpolish(label);
        label->style()->polish(label);
    };
    for (qsizetype i = 0; i < folders_.size(); ++i) {
        const QString& root = folders_[i];
        FolderRow& r = rows_[static_cast<size_t>(i)];
        const bool checking = files_.queued.contains(root);
        const bool current = checking && root == files_.current;
        const bool failed = !checking && (files_.check_failed.contains(root) || files_.folder_missing.contains(root));

        if (checking) {
            r.icon->setPixmap(checking_glyph);
            restyle(r.icon, "mark", QStringLiteral("checking"));
        } else {
            r.icon->setText(failed ? QStringLiteral("!") : QStringLiteral("✓"));
            restyle(r.icon, "mark", failed ? QStringLiteral("failed") : QStringLiteral("done"));
        }
        r.name->setText(folder_name(root));
        r.path->setText(fixed_metrics.elidedText(QDir::toNativeSeparators(root), Qt::ElideMiddle, kPathWidth));
        QString state;
        if (current) {
            state = files_.files_expected != 0
                        ? tr("Checking the file list · %1 of ~%2").arg(number(files_.files_done), number(files_.files_expected))
                        : tr("Checking the file list · %1").arg(number(files_.files_done));
        } else if (checking) {
            state = tr("Queued");
        } else if (failed) {
            state = tr("Could not be listed");
        } else {
            state = tr("Done");
        }
        r.state->setText(state);
        restyle(r.state, "failed", failed);

        if (current && r.bar == nullptr) {
            r.bar = new QProgressBar;
            r.bar->setTextVisible(false);
            r.bar->setFixedSize(kBarWidth, kBarHeight);
            r.texts->addWidget(r.bar);
            r.bar->show();
        } else if (!current && r.bar != nullptr) {
            delete r.bar;
            r.bar = nullptr;
        }
        if (r.bar != nullptr) {
            if (files_.files_expected != 0) {
                r.bar->setRange(0, 100);
                r.bar->setValue(static_cast<int>(percent(files_.files_done, files_.files_expected)));
            } else {
                r.bar->setRange(0, 0);
            }
        }
    }
}

void ScanStatusSegment::place_popup() {
    popup_->adjustSize();
    QWidget* anchor = anchor_ ? anchor_.data() : this;
    const QPoint at = anchor->mapToGlobal(QPoint(0, 0));
    popup_->move(at.x(), at.y() - popup_->height());
}

void ScanStatusSegment::show_folders(QWidget* anchor) {
    rebuild_popup();
    anchor_ = isVisible() || anchor == nullptr ? this : anchor;
    place_popup();
    popup_->show();
}

bool ScanStatusSegment::eventFilter(QObject* watched, QEvent* event) {
    if (watched == popup_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        setProperty("open", event->type() == QEvent::Show);
        apply_theme();
    }
    return QToolButton::eventFilter(watched, event);
}

void ScanStatusSegment::apply_theme() {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    setIcon(find_icon(FindGlyph::Folder, tokens.accent, kGlyphSize));
    const bool open = property("open").toBool();
    setStyleSheet(QStringLiteral("QToolButton{color:%1; padding:0 6px; border:none; background:%2;}")
                      .arg(tokens.textDim.name(), open ? tokens.accentDim.name() : QStringLiteral("transparent")));
}

}  // namespace zun_app
