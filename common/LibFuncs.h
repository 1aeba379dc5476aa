#pragma once
// String helpers. Lengths count characters (UTF-8 code points), not bytes.
#include <string>
#include <string_view>

#include "common/DateTime.h"

// Without leading / trailing / both blanks (the space character only).
std::string StrLTrim(std::string_view s);
std::string StrRTrim(std::string_view s);
std::string StrAllTrim(std::string_view s);
// The text repeated n times (empty when n <= 0).
std::string StrReplicate(std::string_view s, int n);
// n blanks.
std::string StrSpace(int n);
// The text followed by blanks up to n characters; a longer text is returned whole.
std::string StrLPad(std::string_view s, int n);
// The number with `dec` decimals (decimal point), filled with "0" on the left up
// to `len` characters ("000123" for 123, 6, 0). A minus sign stays in front of
// the zeros ("-00012"). Rounds half away from zero.
std::string StrZero(double numero, int len, int dec = 0);
// True for the ASCII letters A-Z and a-z only.
bool IsAlpha(char c);
// d2 - d1 in days, to the nearest whole number (halves to even).
long long DaysBetween(TDateTime d2, TDateTime d1);
// (h2 - h1) x 3600 + (m2 - m1) x 60 + (s2 - s1), from the times of day alone.
long long SecondsBetween(TDateTime t2, TDateTime t1);

template <class T>
T IIF(bool teste, T a, T b) {
    return teste ? a : b;
}
inline std::string IIF(bool teste, const char* a, const char* b) { return teste ? a : b; }

// Number of characters of a UTF-8 text.
size_t Utf8Tamanho(std::string_view s);
