#include "app/search_panel/rules/json_strict.h"

namespace zun_app::rule_files {

namespace {

constexpr size_t kMaxDepth = 512;
constexpr qsizetype kMaxNumber = 300;

class Checker {
public:
    explicit Checker(QByteArrayView data) : data_(data) {}

    bool whole_object() {
        skip_space();
        if (peek() != '{') return false;
        if (!value()) return false;
        skip_space();
        return at_ == data_.size();
    }

private:
    char peek() const { return at_ < data_.size() ? data_[at_] : '\0'; }
    bool take(char c) {
        if (peek() != c) return false;
        ++at_;
        return true;
    }
    void skip_space() {
        while (at_ < data_.size()) {
            const char c = data_[at_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            ++at_;
        }
    }
    bool literal(const char* word) {
        for (; *word != '\0'; ++word) {
            if (!take(*word)) return false;
        }
        return true;
    }

    bool value() {
        skip_space();
        switch (peek()) {
            case '{': return container('}');
            case '[': return container(']');
            case '"': return string();
            case 't': return literal("true");
            case 'f': return literal("false");
            case 'n': return literal("null");
            default: return number();
        }
    }

    bool container(char close) {
        if (++depth_ > kMaxDepth) return false;
        ++at_;
        skip_space();
        if (!take(close)) {
            do {
                skip_space();
                if (close == '}') {
                    if (peek() != '"' || !string()) return false;
                    skip_space();
                    if (!take(':')) return false;
                }
                if (!value()) return false;
                skip_space();
            } while (take(','));
            if (!take(close)) return false;
        }
        --depth_;
        return true;
    }

    bool number() {
        const qsizetype start = at_;
        take('-');
        if (take('0')) {
            if (digit()) return false;
        } else {
            if (!digit()) return false;
            while (digit()) {
            }
        }
        if (take('.')) {
            if (!digit()) return false;
            while (digit()) {
            }
        }
        // Exponents can leave the range of a double, where readers differ.
        if (peek() == 'e' || peek() == 'E') return false;
        return at_ - start <= kMaxNumber;
    }
    bool digit() {
        const char c = peek();
        if (c < '0' || c > '9') return false;
        ++at_;
        return true;
    }

    bool string() {
        ++at_;  // the opening quote
        while (at_ < data_.size()) {
            const auto c = static_cast<unsigned char>(data_[at_]);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                if (!escape()) return false;
            } else if (c >= 0x80) {
                if (!utf8()) return false;
            } else {
                ++at_;
            }
        }
        return false;
    }
    bool escape() {
        ++at_;
        const char c = peek();
        ++at_;
        switch (c) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't': return true;
            case 'u':
                for (int i = 0; i < 4; ++i) {
                    const char h = peek();
                    const bool hex = (h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F');
                    if (!hex) return false;
                    ++at_;
                }
                return true;
            default: return false;
        }
    }
    // One well-formed sequence of two to four bytes: no overlong forms, no
    // surrogates, nothing past U+10FFFF, no noncharacters.
    bool utf8() {
        const auto lead = static_cast<unsigned char>(data_[at_]);
        int length = 0;
        char32_t code = 0;
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            code = lead & 0x1f;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            code = lead & 0x0f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (at_ + length > data_.size()) return false;
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(data_[at_ + i]);
            if ((next & 0xc0) != 0x80) return false;
            code = (code << 6) | (next & 0x3f);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10ffff) return false;
        if (code >= 0xd800 && code <= 0xdfff) return false;
        if ((code >= 0xfdd0 && code <= 0xfdef) || (code & 0xfffe) == 0xfffe) return false;
        at_ += length;
        return true;
    }

    QByteArrayView data_;
    qsizetype at_ = 0;
    size_t depth_ = 0;
};

}  // namespace

bool is_plain_json_object(QByteArrayView data) { return Checker(data).whole_object(); }

}  // namespace zun_app::rule_files
