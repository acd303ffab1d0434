// Names in skins (elements, attributes, bitmap files, skins) are compared without regard to the
// case of ASCII letters, whatever the locale.
#pragma once

inline bool sameName(const char* a, const char* b) {
  auto lower = [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
  };
  for (; *a && *b; ++a, ++b)
    if (lower(*a) != lower(*b)) return false;
  return *a == *b;
}
