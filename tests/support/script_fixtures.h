// Small texts in the scripts the view must handle, for the view's tests:
// Cyrillic, CJK, Arabic, Hebrew, emoji sequences, and generators of long
// mixed and ruler lines.
#pragma once

#include <string>

namespace zun_test {

inline const std::string kCyrillic = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80";  // Привет, мир
inline const std::string kCjk = "\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE6\x9C\xAC\xE7\xBC\x96\xE8\xBE\x91";  // 中文文本编辑
inline const std::string kArabic =
    "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85";  // مرحبا بالعالم
inline const std::string kHebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";  // שלום עולם
// Man, ZWJ, woman, ZWJ, girl: one cluster of 18 bytes.
inline const std::string kFamilyEmoji =
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
// e and a combining acute accent.
inline const std::string kCombined = "e\xCC\x81";

// Latin and Cyrillic words separated by spaces, at least `bytes` long.
inline std::string mixed_words_line(size_t bytes) {
    const std::string words[] = {"lorem", kCyrillic.substr(0, 12), "ipsum", "\xD0\xBC\xD0\xB8\xD1\x80", "dolor"};
    std::string line;
    for (size_t k = 0; line.size() < bytes; ++k) line += words[k % 5] + " ";
    return line;
}

// `length` spaces with '#' at each of `marks` (columns).
inline std::string ruler_line(size_t length, std::initializer_list<size_t> marks) {
    std::string line(length, ' ');
    for (size_t m : marks) line[m] = '#';
    return line;
}

}  // namespace zun_test
