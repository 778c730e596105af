// Splitting one row of delimited text into its cells. Outside quotes a
// double quote opens a quoted run wherever it stands and is dropped, and the
// delimiter ends a cell; inside quotes everything is kept (delimiters, CR and
// LF too), a doubled quote stands for one quote, and any other quote closes
// the run. Nothing is trimmed or altered. The parser takes the row in pieces,
// so a cell can be read out of a row too long to copy whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zun_app {

class CsvCellParser {
public:
    explicit CsvCellParser(char delimiter) : delimiter_(delimiter) {}

    // Feeds the next bytes of the row. The sink has
    //   bool text(std::string_view run)  -- more bytes of the current cell
    //   bool end_cell()                  -- the current cell is complete
    // and either returns false to stop; feed then returns false.
    template <class Sink>
    bool feed(std::string_view bytes, Sink& sink);
    // The row is over: ends the last cell (a row always has one).
    template <class Sink>
    bool finish(Sink& sink) {
        state_ = State::Plain;
        return sink.end_cell();
    }

private:
    enum class State { Plain, Quoted, QuoteInQuoted };

    char delimiter_;
    State state_ = State::Plain;
};

// The cells of `row` (trailing line breaks already removed), at most
// `max_cells` of them; `cut`, when given, tells whether more followed.
std::vector<std::string> split_cells(std::string_view row, char delimiter, size_t max_cells = SIZE_MAX,
                                     bool* cut = nullptr);

template <class Sink>
bool CsvCellParser::feed(std::string_view bytes, Sink& sink) {
    const char* const p = bytes.data();
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        switch (state_) {
        case State::Plain: {
            size_t j = i;
            while (j < n && p[j] != '"' && p[j] != delimiter_) ++j;
            if (j > i && !sink.text(std::string_view(p + i, j - i))) return false;
            if (j == n) return true;
            if (p[j] == '"') {
                state_ = State::Quoted;
            } else if (!sink.end_cell()) {
                return false;
            }
            i = j + 1;
            break;
        }
        case State::Quoted: {
            const void* hit = std::memchr(p + i, '"', n - i);
            const size_t j = hit == nullptr ? n : static_cast<size_t>(static_cast<const char*>(hit) - p);
            if (j > i && !sink.text(std::string_view(p + i, j - i))) return false;
            if (j == n) return true;
            state_ = State::QuoteInQuoted;
            i = j + 1;
            break;
        }
        case State::QuoteInQuoted:
            if (p[i] == '"') {
                state_ = State::Quoted;
                if (!sink.text(std::string_view(p + i, 1))) return false;
                ++i;
            } else {
                // The run closed; this byte is read outside quotes.
                state_ = State::Plain;
            }
            break;
        }
    }
    return true;
}

}  // namespace zun_app
