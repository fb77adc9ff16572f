#include "regex/class_tables.h"

namespace kirvane::regex {

std::span<const unicode::CodePointRange> ascii_class(AsciiKind kind) {
  using R = unicode::CodePointRange;
  static constexpr R kAlnum[] = {{'0', '9'}, {'A', 'Z'}, {'a', 'z'}};
  static constexpr R kAlpha[] = {{'A', 'Z'}, {'a', 'z'}};
  static constexpr R kAscii[] = {{0x00, 0x7F}};
  static constexpr R kBlank[] = {{'\t', '\t'}, {' ', ' '}};
  static constexpr R kCntrl[] = {{0x00, 0x1F}, {0x7F, 0x7F}};
  static constexpr R kDigit[] = {{'0', '9'}};
  static constexpr R kGraph[] = {{'!', '~'}};
  static constexpr R kLower[] = {{'a', 'z'}};
  static constexpr R kPrint[] = {{' ', '~'}};
  static constexpr R kPunct[] = {{'!', '/'}, {':', '@'}, {'[', '`'}, {'{', '~'}};
  static constexpr R kSpace[] = {{'\t', '\r'}, {' ', ' '}};
  static constexpr R kUpper[] = {{'A', 'Z'}};
  static constexpr R kWord[] = {{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}};
  static constexpr R kXdigit[] = {{'0', '9'}, {'A', 'F'}, {'a', 'f'}};
  switch (kind) {
    case AsciiKind::alnum: return kAlnum;
    case AsciiKind::alpha: return kAlpha;
    case AsciiKind::ascii: return kAscii;
    case AsciiKind::blank: return kBlank;
    case AsciiKind::cntrl: return kCntrl;
    case AsciiKind::digit: return kDigit;
    case AsciiKind::graph: return kGraph;
    case AsciiKind::lower: return kLower;
    case AsciiKind::print: return kPrint;
    case AsciiKind::punct: return kPunct;
    case AsciiKind::space: return kSpace;
    case AsciiKind::upper: return kUpper;
    case AsciiKind::word: return kWord;
    case AsciiKind::xdigit: return kXdigit;
  }
  return {};
}

}  // namespace kirvane::regex
