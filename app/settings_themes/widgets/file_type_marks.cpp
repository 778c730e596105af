#include "app/settings_themes/widgets/file_type_marks.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <array>

#include "app/settings_themes/settings/font_description.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {
namespace {

struct Group {
    const char* extensions[3];  // unused places are null
    const char* dark;
    const char* light;
    QColor FileDots::*dot;
};

// Group 5 (every other extension) is the fallback and lists none.
constexpr int kOtherGroup = 5;
const std::array<Group, 10> kGroups = {{
    {{"csv", nullptr, nullptr}, "#82c489", "#2f8a3f", &FileDots::csv},
    {{"cpp", "cc", "cxx"}, "#6fb3e0", "#1f6fb0", &FileDots::cpp},
    {{"h", "hpp", nullptr}, "#cf8bd0", "#a23ba0", &FileDots::h},
    {{"md", "markdown", nullptr}, "#9aa7e8", "#3f4fb0", &FileDots::md},
    {{"log", "json", nullptr}, "#d9a55b", "#9a6b1f", &FileDots::log},
    {{nullptr, nullptr, nullptr}, "#9aa0aa", "#6b7280", &FileDots::txt},
    {{"fb2", nullptr, nullptr}, "#5fc9c0", "#0f8a80", &FileDots::fb2},
    {{"epub", nullptr, nullptr}, "#b794e6", "#7c3aed", &FileDots::epub},
    {{"pdf", nullptr, nullptr}, "#e58a8a", "#c0392b", &FileDots::pdf},
    {{"rtf", nullptr, nullptr}, "#7fb0e6", "#2563aa", &FileDots::rtf},
}};

struct Glyph {
    char16_t code;
    const char* extensions;  // space-separated
};

constexpr char16_t kDefaultGlyph = 0xE64E;
constexpr Glyph kGlyphs[] = {
    {0xE649, "c"},
    {0xE646, "cpp cc cxx h hpp hxx"},
    {0xE606, "py"},
    {0xE68B, "rs"},
    {0xE627, "go"},
    {0xE66D, "java"},
    {0xE634, "kt kts"},
    {0xE60C, "js mjs cjs"},
    {0xE628, "ts"},
    {0xE625, "jsx tsx"},
    {0xE605, "rb"},
    {0xE608, "php"},
    {0xE620, "lua"},
    {0xE699, "swift"},
    {0xE683, "ps1"},
    {0xE691, "sh bash zsh"},
    {0xE60E, "html htm"},
    {0xE614, "css"},
    {0xE603, "scss sass"},
    {0xE6A0, "vue"},
    {0xE697, "svelte"},
    {0xE60B, "json"},
    {0xE6A8, "yml yaml"},
    {0xE619, "xml"},
    {0xE64A, "csv"},
    {0xE64D, "sql db sqlite"},
    {0xE615, "toml ini conf cfg"},
    {0xE65D, "gitignore gitattributes"},
    {0xE672, "lock"},
    {0xE609, "md markdown"},
    {0xE67D, "pdf"},
    {0xE6A5, "doc docx rtf fb2 epub"},
    {0xE60D, "png jpg jpeg gif svg webp bmp ico"},
    {0xE6AA, "zip 7z tar gz rar"},
};

int group_of(const QString& ext) {
    const QString key = ext.toLower();
    for (size_t g = 0; g < kGroups.size(); ++g) {
        for (const char* listed : kGroups[g].extensions) {
            if (listed != nullptr && key == QLatin1String(listed)) return static_cast<int>(g);
        }
    }
    return kOtherGroup;
}

// Extension to glyph, built once from the table above (every extension is
// listed once, so the table's order never decides).
const QHash<QString, char16_t>& glyph_index() {
    static const QHash<QString, char16_t> index = [] {
        QHash<QString, char16_t> built;
        for (const Glyph& glyph : kGlyphs) {
            for (const QString& word : QString::fromLatin1(glyph.extensions).split(u' '))
                built.insert(word, glyph.code);
        }
        return built;
    }();
    return index;
}

QPainterPath project_mark_path() {
    QPainterPath path;
    path.moveTo(8, 1.5);
    path.lineTo(13.5, 4.5);
    path.lineTo(13.5, 11.5);
    path.lineTo(8, 14.5);
    path.lineTo(2.5, 11.5);
    path.lineTo(2.5, 4.5);
    path.closeSubpath();
    path.moveTo(2.5, 4.5);
    path.lineTo(8, 7.5);
    path.lineTo(13.5, 4.5);
    path.moveTo(8, 7.5);
    path.lineTo(8, 14.5);
    return path;
}

}  // namespace

QColor file_dot_color(const QString& ext, ThemeMode mode) {
    const Group& group = kGroups[static_cast<size_t>(group_of(ext))];
    return QColor(QLatin1String(mode == ThemeMode::Light ? group.light : group.dark));
}

QColor file_dot_color(const QString& ext, ThemeMode mode, const ThemeTokens& tokens) {
    const QColor& themed = tokens.fileDots.*(kGroups[static_cast<size_t>(group_of(ext))].dot);
    return themed.isValid() ? themed : file_dot_color(ext, mode);
}

QColor tab_dot_color(const QString& ext, ThemeMode mode) {
    return file_dot_color(ext, mode, ThemeManager::instance().tokens());
}

QString file_type_glyph(const QString& ext) {
    return QString(QChar(glyph_index().value(ext.toLower(), kDefaultGlyph)));
}

void draw_project_mark(QPainter& painter, const QRectF& rect, const QColor& color) {
    static const QPainterPath path = project_mark_path();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / 16.0, rect.height() / 16.0);
    painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void draw_file_type_mark(QPainter& painter, int x, int y, const QString& ext, ThemeMode mode,
                         const ThemeTokens& tokens) {
    if (ext.compare(QLatin1String(kProjectExtension), Qt::CaseInsensitive) == 0) {
        const int s = std::clamp(QFontMetrics(painter.font()).ascent(), 11, 14);
        draw_project_mark(painter, QRectF(x + (12 - s) / 2.0, y - s / 2.0, s, s), tokens.projectMark);
        return;
    }
    painter.save();
    QFont font = painter.font();
    font.setFamilies({QString::fromLatin1(kSymbolFallbackFamily)});
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 1.25);
    painter.setFont(font);
    painter.setPen(file_dot_color(ext, mode, tokens));
    const int h = QFontMetrics(font).height();
    const QRect cell(QPoint(x, y - h / 2), QPoint(x + 11, y - h / 2 + h - 1));
    painter.drawText(cell, Qt::AlignCenter, file_type_glyph(ext));
    painter.restore();
}

}  // namespace zun_app
