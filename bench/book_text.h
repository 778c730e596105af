// Text for the generated books of the book-format benchmarks: words of
// several scripts (Cyrillic, Hebrew, CJK, emoji, accented Latin) in random
// order, with a full stop now and then; and the time a shell command takes
// (wall clock and processor), the outside program each benchmark is held
// against.
#pragma once

#include <sys/resource.h>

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

// Processor milliseconds the finished child processes have used so far.
inline double children_cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Milliseconds `command` took in the shell; -1 when it failed.
inline double command_ms(const std::string& command) {
    Stopwatch watch;
    if (std::system(command.c_str()) != 0) return -1;
    return watch.ms();
}

}  // namespace bench
