#include "richtext/rtf_reader.h"

#include <QStringDecoder>

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace richtext {
namespace {

enum class Word {
    Pict,
    PngBlip,
    JpegBlip,
    Bin,
    ShpPict,
    NonShpPict,
    FldInst,
    FldRslt,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Plain,
    Unicode,
    UnicodeSkip,
    AnsiCodePage,
    Par,
    Cell,
    Pard,
    AlignLeft,
    AlignCenter,
    AlignRight,
    Justify,
    LeftIndent,
    OutlineLevel,
    Tab,
    Line,
    Bullet,
    Style,
    Character,  // a word that stands for one character (dashes, quotes)
    Destination,
    StyleSheet,
};

struct WordInfo {
    Word word;
    char16_t character = 0;
};

const std::unordered_map<std::string_view, WordInfo>& word_table() {
    static const std::unordered_map<std::string_view, WordInfo> table = [] {
        std::unordered_map<std::string_view, WordInfo> t = {
            {"pict", {Word::Pict}},
            {"pngblip", {Word::PngBlip}},
            {"jpegblip", {Word::JpegBlip}},
            {"bin", {Word::Bin}},
            {"shppict", {Word::ShpPict}},
            {"nonshppict", {Word::NonShpPict}},
            {"fldinst", {Word::FldInst}},
            {"fldrslt", {Word::FldRslt}},
            {"b", {Word::Bold}},
            {"i", {Word::Italic}},
            {"ul", {Word::Underline}},
            {"ulnone", {Word::UnderlineNone}},
            {"strike", {Word::Strike}},
            {"plain", {Word::Plain}},
            {"u", {Word::Unicode}},
            {"uc", {Word::UnicodeSkip}},
            {"ansicpg", {Word::AnsiCodePage}},
            {"par", {Word::Par}},
            {"cell", {Word::Cell}},
            {"pard", {Word::Pard}},
            {"ql", {Word::AlignLeft}},
            {"qc", {Word::AlignCenter}},
            {"qr", {Word::AlignRight}},
            {"qj", {Word::Justify}},
            {"li", {Word::LeftIndent}},
            {"outlinelevel", {Word::OutlineLevel}},
            {"tab", {Word::Tab}},
            {"line", {Word::Line}},
            {"bullet", {Word::Bullet}},
            {"s", {Word::Style}},
            {"emdash", {Word::Character, u'\u2014'}},
            {"endash", {Word::Character, u'\u2013'}},
            {"lquote", {Word::Character, u'\u2018'}},
            {"rquote", {Word::Character, u'\u2019'}},
            {"ldblquote", {Word::Character, u'\u201C'}},
            {"rdblquote", {Word::Character, u'\u201D'}},
        };
        t.emplace("stylesheet", WordInfo{Word::StyleSheet});
        for (std::string_view name :
             {"info", "header", "footer", "headerl", "headerr", "footerl", "footerr", "fonttbl", "colortbl",
              "rsidtbl", "pgdsctbl", "xmlnstbl", "listtable", "listoverridetable", "generator",
              "themedata", "datastore", "latentstyles", "colorschememapping"}) {
            t.emplace(name, WordInfo{Word::Destination});
        }
        return t;
    }();
    return table;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A decoder for the Windows code page `code_page`, or for windows-1252 when
// there is none. Decoders keep their state between calls, so double-byte
// code pages decode byte by byte.
QStringDecoder make_decoder(long code_page) {
    QStringDecoder decoder(QByteArray("windows-" + QByteArray::number(qlonglong(code_page))).constData());
    if (decoder.isValid()) return decoder;
    return QStringDecoder("windows-1252");
}

struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    long fallback = 1;  // units a \u escape's fallback takes

    bool same_look(const CharState& o) const {
        return bold == o.bold && italic == o.italic && underline == o.underline && strike == o.strike;
    }
};

struct ControlWord {
    std::string_view name;
    bool has_parameter = false;
    long parameter = 0;
    size_t end = 0;  // index after the word and its delimiting space
};

// Parses the control word whose backslash is at `at` (a letter follows it).
// Digits after the value has reached 1,000,000 are read but ignored.
ControlWord parse_word(const char* data, size_t size, size_t at) {
    ControlWord w;
    size_t i = at + 1;
    const size_t name_start = i;
    while (i < size && is_letter(data[i])) ++i;
    w.name = std::string_view(data + name_start, i - name_start);
    bool negative = false;
    if (i + 1 < size && data[i] == '-' && is_digit(data[i + 1])) {
        negative = true;
        ++i;
    }
    if (i < size && is_digit(data[i])) {
        w.has_parameter = true;
        long value = 0;
        for (; i < size && is_digit(data[i]); ++i) {
            if (value < 1000000) value = value * 10 + (data[i] - '0');
        }
        w.parameter = negative ? -value : value;
    }
    if (i < size && data[i] == ' ') ++i;
    w.end = i;
    return w;
}

class Scanner {
public:
    Scanner(const QByteArray& bytes, QList<RtfImage>* images)
        : data_(bytes.constData()), size_(size_t(bytes.size())), images_(images), decoder_(make_decoder(1252)) {
        states_.push_back(CharState{});
        html_ += QLatin1String("<html><body>");
    }

    QString run() {
        size_t i = 0;
        while (i < size_) {
            if (skip_units_ > 0) {
                i = skip_fallback_unit(i);
                continue;
            }
            const char c = data_[i];
            if (c == '\n' || c == '\r') {
                ++i;
            } else if (c == '{') {
                states_.push_back(states_.back());
                ++depth_;
                ++i;
            } else if (c == '}') {
                close_group();
                ++i;
            } else if (c == '\\') {
                if (i + 1 >= size_) break;
                i = is_letter(data_[i + 1]) ? control_word(i) : control_symbol(i);
            } else {
                i = text_run(i);
            }
        }
        flush_run();
        if (!paragraph_.isEmpty()) end_paragraph();
        close_list();
        html_ += QLatin1String("</body></html>");
        return std::move(html_);
    }

private:
    CharState& state() { return states_.back(); }
    bool in_picture_data() const { return picture_ && depth_ == picture_depth_ && skip_depth_ < 0; }
    void start_skipping() {
        if (skip_depth_ < 0) skip_depth_ = depth_;
    }

    // One unit of a \u escape's fallback: a \'hh escape, a control word or
    // symbol, or one other byte. A brace ends the fallback unread; line
    // breaks are not text and count nothing.
    size_t skip_fallback_unit(size_t i) {
        const char c = data_[i];
        if (c == '{' || c == '}') {
            skip_units_ = 0;
            return i;
        }
        if (c == '\n' || c == '\r') return i + 1;
        --skip_units_;
        if (c != '\\') return i + 1;
        if (i + 1 >= size_) return size_;
        if (is_letter(data_[i + 1])) return parse_word(data_, size_, i).end;
        if (data_[i + 1] == '\'') return std::min(size_, i + 4);
        return i + 2;
    }

    void close_group() {
        if (states_.size() > 1) states_.pop_back();
        if (in_style_entry()) end_style_entry();
        if (depth_ > 0) --depth_;
        if (stylesheet_depth_ >= 0 && depth_ < stylesheet_depth_) stylesheet_depth_ = -1;
        if (skip_depth_ >= 0 && depth_ < skip_depth_) skip_depth_ = -1;
        if (picture_ && depth_ < picture_depth_) end_picture();
        if (field_instruction_ && depth_ < instruction_depth_) end_field_instruction();
        if (link_depth_ >= 0 && depth_ < link_depth_) {
            direct(QStringLiteral("</a>"));
            link_depth_ = -1;
        }
    }

    size_t control_symbol(size_t i) {
        const char s = data_[i + 1];
        switch (s) {
        case '\\':
        case '{':
        case '}':
            if (skip_depth_ < 0 && !picture_) append_run(QString(QLatin1Char(s)));
            return i + 2;
        case '~':
            if (skip_depth_ < 0 && !picture_) direct(QString(QChar(0x00A0)));
            return i + 2;
        case '*':
            start_skipping();
            return i + 2;
        case '\'': {
            if (i + 3 >= size_) return i + 2;
            const int hi = hex_value(data_[i + 2]);
            const int lo = hex_value(data_[i + 3]);
            const char byte = char((hi < 0 ? 0 : hi) << 4 | (lo < 0 ? 0 : lo));
            if (skip_depth_ < 0 && !picture_) append_run(decoder_.decode(QByteArrayView(&byte, 1)));
            return i + 4;
        }
        case '\n':
        case '\r': {
            if (skip_depth_ < 0 && !picture_) end_paragraph();
            if (s == '\r' && i + 2 < size_ && data_[i + 2] == '\n') return i + 3;
            return i + 2;
        }
        default:
            return i + 2;
        }
    }

    size_t control_word(size_t at) {
        const ControlWord w = parse_word(data_, size_, at);
        const auto& table = word_table();
        const auto found = table.find(w.name);
        if (found == table.end()) return w.end;
        const WordInfo info = found->second;
        const bool on = !w.has_parameter || w.parameter != 0;

        // Words that act while skipping or inside a picture.
        switch (info.word) {
        case Word::Pict:
            if (skip_depth_ < 0 && !picture_) start_picture();
            return w.end;
        case Word::ShpPict:
            // "{\*\shppict" holds the picture a reader is meant to show.
            if (skip_depth_ == depth_) skip_depth_ = -1;
            return w.end;
        case Word::FldInst:
            field_instruction_ = true;
            instruction_.clear();
            if (skip_depth_ == depth_) skip_depth_ = -1;
            instruction_depth_ = depth_;
            return w.end;
        case Word::FldRslt:
            if (pending_link_) {
                direct(QStringLiteral("<a href=\"") + html_escape(link_target_) + QStringLiteral("\">"));
                pending_link_ = false;
                link_target_.clear();
                link_depth_ = depth_;
            }
            return w.end;
        case Word::Bin:
            return binary_data(w);
        default:
            break;
        }
        if (picture_) {
            if (skip_depth_ < 0 && depth_ == picture_depth_) {
                if (info.word == Word::PngBlip) picture_mime_ = QStringLiteral("image/png");
                if (info.word == Word::JpegBlip) picture_mime_ = QStringLiteral("image/jpeg");
            }
            return w.end;
        }
        if (skip_depth_ >= 0) {
            if (in_style_entry()) {
                if (info.word == Word::Style && w.has_parameter) style_number_ = w.parameter;
                if (info.word == Word::OutlineLevel) style_level_ = heading_for_level(w);
            }
            return w.end;
        }

        CharState& cs = state();
        switch (info.word) {
        case Word::Bold: cs.bold = on; break;
        case Word::Italic: cs.italic = on; break;
        case Word::Underline: cs.underline = on; break;
        case Word::UnderlineNone: cs.underline = false; break;
        case Word::Strike: cs.strike = on; break;
        case Word::Plain: cs.bold = cs.italic = cs.underline = cs.strike = false; break;
        case Word::Unicode:
            if (w.has_parameter) {
                append_run(QString(QChar(char16_t(static_cast<uint16_t>(w.parameter)))));
                skip_units_ = cs.fallback;
            }
            break;
        case Word::UnicodeSkip: cs.fallback = w.has_parameter ? std::max(0L, w.parameter) : 1; break;
        case Word::AnsiCodePage:
            if (w.has_parameter) decoder_ = make_decoder(w.parameter);
            break;
        case Word::Par:
        case Word::Cell: end_paragraph(); break;
        case Word::Pard:
            alignment_.clear();
            heading_ = 0;
            quotation_ = false;
            break;
        case Word::AlignLeft: alignment_.clear(); break;
        case Word::AlignCenter: alignment_ = QStringLiteral("center"); break;
        case Word::AlignRight: alignment_ = QStringLiteral("right"); break;
        case Word::Justify: alignment_ = QStringLiteral("justify"); break;
        case Word::LeftIndent: quotation_ = w.has_parameter && w.parameter > 0; break;
        case Word::OutlineLevel: heading_ = heading_for_level(w); break;
        case Word::Style:
            if (const auto level = style_levels_.find(w.has_parameter ? w.parameter : 0); level != style_levels_.end())
                heading_ = level->second;
            break;
        case Word::StyleSheet:
            start_skipping();
            stylesheet_depth_ = depth_;
            break;
        case Word::Tab: direct(QStringLiteral("&#9;")); break;
        case Word::Line: direct(QStringLiteral("<br/>")); break;
        case Word::Bullet: direct(QString(QChar(0x2022))); break;
        case Word::Character: append_run(QString(QChar(info.character))); break;
        case Word::NonShpPict:
        case Word::Destination: start_skipping(); break;
        default: break;
        }
        return w.end;
    }

    static int heading_for_level(const ControlWord& w) {
        return (w.has_parameter && w.parameter >= 0 && w.parameter <= 5) ? int(w.parameter) + 1 : 0;
    }

    // A style of the style sheet is a group right inside it. Paragraphs that
    // name a style with an outline level, or one called "heading N" (the
    // name of the built-in styles, as LibreOffice writes its first level),
    // are headings.
    bool in_style_entry() const { return stylesheet_depth_ >= 0 && depth_ == stylesheet_depth_ + 1; }

    void end_style_entry() {
        int level = style_level_;
        if (level == 0) {
            QString name = style_name_.trimmed();
            if (name.endsWith(u';')) name = name.chopped(1).trimmed();
            if (name.size() == 9 && name.startsWith(QLatin1String("heading "), Qt::CaseInsensitive) &&
                name.at(8) >= u'1' && name.at(8) <= u'6') {
                level = name.at(8).unicode() - u'0';
            }
        }
        if (level > 0 && style_number_ >= 0) style_levels_[style_number_] = level;
        style_number_ = -1;
        style_level_ = 0;
        style_name_.clear();
    }

    // \binN: N bytes of raw data, picture bytes at a picture's own depth.
    size_t binary_data(const ControlWord& w) {
        const size_t count = w.has_parameter && w.parameter > 0 ? size_t(w.parameter) : 0;
        const size_t end = std::min(size_, w.end + count);
        if (in_picture_data()) {
            picture_nibble_ = -1;
            picture_data_.append(data_ + w.end, qsizetype(end - w.end));
        }
        return end;
    }

    size_t text_run(size_t i) {
        size_t end = i;
        if (picture_) {
            while (end < size_ && data_[end] != '\\' && data_[end] != '{' && data_[end] != '}') ++end;
            if (in_picture_data()) add_picture_hex(i, end);
            return end;
        }
        bool ascii = true;
        while (end < size_) {
            const char c = data_[end];
            if (c == '\\' || c == '{' || c == '}' || c == '\n' || c == '\r') break;
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
            ++end;
        }
        if (skip_depth_ >= 0) {
            if (in_style_entry() && style_name_.size() < 64)
                style_name_ += QString::fromLatin1(data_ + i, qsizetype(std::min<size_t>(end - i, 64)));
            return end;
        }
        const QByteArrayView run(data_ + i, qsizetype(end - i));
        append_run(ascii ? QString::fromLatin1(run) : decoder_.decode(run));
        return end;
    }

    void add_picture_hex(size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) {
            const int v = hex_value(data_[k]);
            if (v < 0) continue;
            if (picture_nibble_ < 0) {
                picture_nibble_ = v;
            } else {
                picture_data_.append(char(picture_nibble_ << 4 | v));
                picture_nibble_ = -1;
            }
        }
    }

    void start_picture() {
        if (images_ == nullptr) {
            start_skipping();
            return;
        }
        picture_ = true;
        picture_depth_ = depth_;
        picture_data_.clear();
        picture_nibble_ = -1;
        picture_mime_.clear();
    }

    void end_picture() {
        if (!picture_data_.isEmpty()) {
            ++picture_count_;
            RtfImage image;
            image.name = QStringLiteral("img_%1").arg(picture_count_);
            image.data = std::move(picture_data_);
            image.mime = picture_mime_;
            direct(QStringLiteral("<img src=\"rtf:") + image.name + QStringLiteral("\"/>"));
            images_->append(std::move(image));
        }
        picture_data_ = QByteArray();
        picture_mime_.clear();
        picture_ = false;
        picture_depth_ = -1;
    }

    void end_field_instruction() {
        QString target;
        const qsizetype word = instruction_.indexOf(QLatin1String("HYPERLINK"));
        if (word >= 0) {
            const qsizetype open = instruction_.indexOf(QLatin1Char('"'), word);
            const qsizetype close = open < 0 ? -1 : instruction_.indexOf(QLatin1Char('"'), open + 1);
            if (close > open) target = instruction_.mid(open + 1, close - open - 1);
        }
        link_target_ = target;
        pending_link_ = !target.isEmpty();
        field_instruction_ = false;
        instruction_depth_ = -1;
        instruction_.clear();
    }

    // Runs of text: adjacent runs of one look are joined before they are
    // escaped and wrapped, so the two halves of a surrogate pair stay one
    // character.
    void append_run(const QString& text) {
        if (field_instruction_) {
            instruction_ += text;
            return;
        }
        if (text.isEmpty()) return;
        if (!run_.isEmpty() && !run_look_.same_look(state())) flush_run();
        if (run_.isEmpty()) run_look_ = state();
        run_ += text;
    }

    void flush_run() {
        if (run_.isEmpty()) return;
        QString html = html_escape(run_);
        if (run_look_.strike) html = QStringLiteral("<s>") + html + QStringLiteral("</s>");
        if (run_look_.underline) html = QStringLiteral("<u>") + html + QStringLiteral("</u>");
        if (run_look_.italic) html = QStringLiteral("<i>") + html + QStringLiteral("</i>");
        if (run_look_.bold) html = QStringLiteral("<b>") + html + QStringLiteral("</b>");
        paragraph_ += html;
        run_.clear();
    }

    void direct(const QString& html) {
        flush_run();
        paragraph_ += html;
    }

    // Qt's style sheets know no justified text; its HTML attribute does.
    QLatin1String justify_attribute() const {
        return alignment_ == QLatin1String("justify") ? QLatin1String(" align=\"justify\"") : QLatin1String();
    }

    void close_list() {
        if (list_ == 1) html_ += QLatin1String("</ul>");
        if (list_ == 2) html_ += QLatin1String("</ol>");
        list_ = 0;
    }

    void end_paragraph() {
        flush_run();
        if (heading_ >= 1 && heading_ <= 6) {
            close_list();
            const QString tag = QStringLiteral("h%1").arg(heading_);
            html_ += QLatin1Char('<') + tag;
            if (!alignment_.isEmpty()) html_ += QStringLiteral(" style=\"text-align:%1\"").arg(alignment_);
            html_ += justify_attribute();
            html_ += QLatin1Char('>') + paragraph_ + QStringLiteral("</") + tag + QLatin1Char('>');
        } else {
            int kind = 0;  // 1 bullet item, 2 numbered item
            // LibreOffice writes its numbers after a space.
            qsizetype start = 0;
            while (start < paragraph_.size() && paragraph_.at(start) == u' ') ++start;
            qsizetype rest = 0;
            if (QStringView(paragraph_).mid(start).startsWith(QChar(0x2022))) {
                kind = 1;
                rest = start + 1;
            } else {
                qsizetype k = start;
                while (k < paragraph_.size() && paragraph_.at(k).isDigit()) ++k;
                if (k > start && k < paragraph_.size() && (paragraph_.at(k) == u'.' || paragraph_.at(k) == u')')) {
                    kind = 2;
                    rest = k + 1;
                }
            }
            if (kind != 0) {
                QStringView item = QStringView(paragraph_).mid(rest);
                if (item.startsWith(u"&#9;")) item = item.mid(4);
                while (!item.isEmpty() && (item.front() == u' ' || item.front() == QChar(0x00A0))) item = item.mid(1);
                if (list_ != kind) {
                    close_list();
                    html_ += kind == 1 ? QLatin1String("<ul>") : QLatin1String("<ol>");
                    list_ = kind;
                }
                html_ += QLatin1String("<li>");
                html_ += item;
                html_ += QLatin1String("</li>");
            } else {
                close_list();
                QString style = QStringLiteral("white-space:pre-wrap;");
                if (!alignment_.isEmpty()) style += QStringLiteral("text-align:%1;").arg(alignment_);
                const QString p = QStringLiteral("<p style=\"") + style + QLatin1Char('"') + justify_attribute() +
                                  QLatin1Char('>') + paragraph_ +
                                  QStringLiteral("</p>");
                html_ += quotation_ ? QStringLiteral("<blockquote>") + p + QStringLiteral("</blockquote>") : p;
            }
        }
        paragraph_.clear();
        heading_ = 0;
        quotation_ = false;
    }

    const char* data_;
    size_t size_;
    QList<RtfImage>* images_;
    QStringDecoder decoder_;
    std::vector<CharState> states_;
    long depth_ = 0;
    long skip_depth_ = -1;
    long skip_units_ = 0;

    QString html_;
    QString paragraph_;
    QString run_;
    CharState run_look_;
    QString alignment_;
    int heading_ = 0;
    bool quotation_ = false;
    int list_ = 0;

    long stylesheet_depth_ = -1;
    long style_number_ = -1;  // none named yet
    int style_level_ = 0;
    QString style_name_;
    std::unordered_map<long, int> style_levels_;  // style number to heading level

    bool field_instruction_ = false;
    QString instruction_;
    long instruction_depth_ = -1;
    bool pending_link_ = false;
    QString link_target_;
    long link_depth_ = -1;

    bool picture_ = false;
    long picture_depth_ = -1;
    QByteArray picture_data_;
    int picture_nibble_ = -1;
    QString picture_mime_;
    int picture_count_ = 0;
};

}  // namespace

QString rtf_to_html(const QByteArray& bytes, QList<RtfImage>* images) { return Scanner(bytes, images).run(); }

QString html_escape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&') out += QLatin1String("&amp;");
        else if (c == u'>') out += QLatin1String("&gt;");
        else if (c == u'<') out += QLatin1String("&lt;");
        else out += c;
    }
    return out;
}

bool looks_like_rtf(const char* bytes, size_t len) {
    size_t i = 0;
    while (i < len && (bytes[i] == ' ' || (bytes[i] >= '\t' && bytes[i] <= '\r'))) ++i;
    return len - i >= 5 && std::string_view(bytes + i, 5) == "{\\rtf";
}

}  // namespace richtext
