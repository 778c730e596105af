// Text for the generated books of the book-format benchmarks: words of
// several scripts (Cyrillic, Hebrew, CJK, emoji, accented Latin) in random
// order, with a full stop now and then; and the time a shell command takes,
// the outside program each benchmark is held against.
#pragma once

#include <cstdlib>
#include <random>
#include <string>

#include "bench_support.h"

namespace bench {

inline std::string book_words(std::mt19937& random, size_t bytes) {
    static const char* const kWords[] = {"книга", "глава", "текст", "שלום", "漢字", "emoji🙂", "the", "reader", "page",
                                         "naïve", "line", "paragraph", "word", "стих", "archive", "chapter"};
    std::string text;
    while (text.size() < bytes) {
        text += kWords[random() % (sizeof kWords / sizeof *kWords)];
        text += random() % 12 == 0 ? ". " : " ";
    }
    return text;
}

// Milliseconds `command` took in the shell; -1 when it failed.
inline double command_ms(const std::string& command) {
    Stopwatch watch;
    if (std::system(command.c_str()) != 0) return -1;
    return watch.ms();
}

}  // namespace bench
