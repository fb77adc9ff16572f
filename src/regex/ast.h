// The syntax tree of a pattern, as written. Nodes live in one arena and
// refer to their children by index, so a tree of any depth is built,
// walked and destroyed without recursion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kirvane::regex {

// Inline flags in effect at a node.
struct Flags {
  bool case_insensitive = false;  // i
  bool multi_line = false;        // m
  bool dot_matches_new_line = false;  // s
  bool swap_greed = false;        // U
  bool unicode = true;            // u
  bool ignore_whitespace = false;  // x
  bool crlf = false;              // R
};

enum class AstKind : std::uint8_t {
  // Expressions.
  empty,
  literal,       // c; from_hex_byte: written as \xHH
  dot,
  assertion,     // sub_kind: AssertionKind
  perl_class,    // sub_kind: PerlKind; negated
  unicode_class, // text: name (and value); sub_kind: UnicodeClassForm; negated
  flags,         // a (?flags) directive; it changes the flags of later nodes
  group,         // children[0]; capture_index (0 = not capturing)
  repetition,    // children[0]; min, max (kUnbounded), greedy
  concat,        // children (two or more)
  alternation,   // children (two or more)
  bracket,       // a [...] class in an expression: children[0] is its set
  // Items inside a bracket class.
  class_empty,   // an empty operand, as in [a&&]
  class_literal, // c; from_hex_byte
  class_range,   // c .. c_last
  class_perl,    // sub_kind: PerlKind; negated
  class_unicode, // like unicode_class
  class_ascii,   // sub_kind: AsciiKind; negated
  class_bracket, // a nested [...]; children[0]; negated
  class_union,   // children (two or more)
  class_set_op,  // children[0] op children[1]; sub_kind: SetOp
};

enum class AssertionKind : std::uint8_t {
  start_line,        // ^
  end_line,          // $
  start_text,        // \A
  end_text,          // \z
  word_boundary,     // \b
  not_word_boundary, // \B
  word_start,        // \b{start}, \<
  word_end,          // \b{end}, \>
  word_start_half,   // \b{start-half}
  word_end_half,     // \b{end-half}
};

enum class PerlKind : std::uint8_t { digit, space, word };

enum class UnicodeClassForm : std::uint8_t {
  one_letter,  // \pL: text is the letter
  named,       // \p{Name}: text is the name
  equal,       // \p{name=value} or \p{name:value}: text and value
  not_equal,   // \p{name!=value}
};

enum class AsciiKind : std::uint8_t {
  alnum, alpha, ascii, blank, cntrl, digit, graph,
  lower, print, punct, space, upper, word, xdigit,
};

enum class SetOp : std::uint8_t { intersection, difference, symmetric_difference };

inline constexpr std::uint32_t kUnbounded = 0xFFFFFFFF;

struct AstNode {
  AstKind kind = AstKind::empty;
  std::uint8_t sub_kind = 0;
  bool negated = false;
  bool greedy = true;
  bool from_hex_byte = false;
  Flags flags;
  char32_t c = 0;
  char32_t c_last = 0;
  std::uint32_t min = 0;
  std::uint32_t max = 0;
  std::uint32_t capture_index = 0;
  std::uint32_t first_child = 0;  // into Ast::children
  std::uint32_t child_count = 0;
  std::uint32_t text = 0;  // into Ast::texts (unicode classes)
  std::uint32_t value = 0;
};

struct Ast {
  std::vector<AstNode> nodes;
  std::vector<std::uint32_t> children;
  std::vector<std::string> texts;
  std::uint32_t root = 0;
  std::uint32_t capture_count = 0;  // explicit groups, not counting group 0

  std::uint32_t child(const AstNode& node, std::uint32_t i) const {
    return children[node.first_child + i];
  }
};

}  // namespace kirvane::regex
