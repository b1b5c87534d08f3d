/*
 * Compiles a gettext plural expression into a tree of Nodes and evaluates that tree for a count.
 * Parser walks the text once with a single position. It builds the tree from the ternary level
 * down through six binary levels to unary operands. FromExpression accepts a tree only when the
 * whole text is consumed, and FromHeader first cuts the expression out of a header value. Evaluate
 * then walks the immutable tree, which rules share through shared_ptr, so copying a rule does not
 * copy the tree.
 */
#include "app/settings/plural_rule.h"

#include <cctype>
#include <string>
#include <vector>

namespace velmor::settings {

// A node of the expression: a number, n, or an operator over one to three operands.
struct PluralRule::Node {
  // Kind selects which fields count: value for Number, a for Not, a and b for Binary, and a, b and
  // c for Choice (the condition, then yes, then no).
  enum Kind { Number, N, Not, Binary, Choice } kind = Number;
  std::string op;  // for Binary: "*", "/", "%", "+", "-", "<", ">", "<=", ">=", "==", "!=", "&&", "||"
  unsigned long value = 0;
  std::shared_ptr<const Node> a, b, c;
};

namespace {

using NodePtr = std::shared_ptr<const PluralRule::Node>;
using Node = PluralRule::Node;

// Recursive descent over C's precedence levels; any error leaves the parser failed.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // Trailing text fails the whole expression: "n != 1 x" parses "n != 1" but stops short of the
  // end.
  NodePtr ParseAll() {
    NodePtr root = Choice(0);
    Skip();
    if (!root || pos_ != text_.size()) return nullptr;
    return root;
  }

 private:
  // Deep nesting is refused rather than followed down the stack.
  static constexpr int kMaxDepth = 64;

  void Skip() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  // Take skips blanks first, so tokens may be separated by any whitespace; after a mismatch pos_
  // has moved past those blanks only.
  bool Take(std::string_view token) {
    Skip();
    if (text_.substr(pos_, token.size()) != token) return false;
    pos_ += token.size();
    return true;
  }
  static NodePtr Make(Node::Kind kind, NodePtr a = nullptr, NodePtr b = nullptr, NodePtr c = nullptr,
                      std::string_view op = {}, unsigned long value = 0) {
    auto node = std::make_shared<Node>();
    node->kind = kind;
    node->op = op;
    node->value = value;
    node->a = std::move(a);
    node->b = std::move(b);
    node->c = std::move(c);
    return node;
  }

  // Choice is right-associative as in C: "a ? b : c ? d : e" parses its no-branch as another
  // Choice. The depth grows only through nested choices, parentheses and "!".
  NodePtr Choice(int depth) {
    if (depth > kMaxDepth) return nullptr;
    NodePtr condition = Binary(0, depth);
    if (!condition || !Take("?")) return condition;
    NodePtr yes = Choice(depth + 1);
    if (!yes || !Take(":")) return nullptr;
    NodePtr no = Choice(depth + 1);
    if (!no) return nullptr;
    return Make(Node::Choice, condition, yes, no);
  }

  // Levels from the loosest: || && (== !=) (< > <= >=) (+ -) (* / %).
  NodePtr Binary(int level, int depth) {
    static const std::vector<std::vector<std::string_view>> kLevels = {
        {"||"}, {"&&"}, {"==", "!="}, {"<=", ">=", "<", ">"}, {"+", "-"}, {"*", "/", "%"}};
    // Past the tightest level, the operands are unary expressions.
    if (level == static_cast<int>(kLevels.size())) return Unary(depth);
    NodePtr left = Binary(level + 1, depth);
    while (left) {
      std::string_view found;
      for (std::string_view op : kLevels[level]) {
        // "<" must not take the first character of "<=", nor "!" of "!=" be read as "not".
        if (Take(op)) {
          found = op;
          break;
        }
      }
      if (found.empty()) return left;
      NodePtr right = Binary(level + 1, depth);
      if (!right) return nullptr;
      left = Make(Node::Binary, left, right, nullptr, found);
    }
    return nullptr;
  }

  NodePtr Unary(int depth) {
    if (depth > kMaxDepth) return nullptr;
    Skip();
    // "!=" is left for the equality level, so "n!=1" is not read as n followed by "not 1".
    if (text_.substr(pos_, 2) != "!=" && Take("!")) {
      NodePtr operand = Unary(depth + 1);
      return operand ? Make(Node::Not, operand) : nullptr;
    }
    if (Take("(")) {
      NodePtr inner = Choice(depth + 1);
      return inner && Take(")") ? inner : nullptr;
    }
    // "n" is matched as a prefix, so "nn" leaves the second n unread and ParseAll then fails.
    if (Take("n")) return Make(Node::N);
    Skip();
    if (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      unsigned long value = 0;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
        // The check runs before each digit, so a value stays below 1,000,000,010 and fits in 32
        // bits. "1000000009" is accepted, while "1000000010" fails at its last digit because
        // 100,000,001 is over the limit.
        if (value > 100000000) return nullptr;  // no plural rule needs such numbers
        value = value * 10 + static_cast<unsigned long>(text_[pos_++] - '0');
      }
      return Make(Node::Number, nullptr, nullptr, nullptr, {}, value);
    }
    return nullptr;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

// Comparisons and logic yield 0 or 1, as in C. For "n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2"
// with n = 21, 21%10 is 1 and 21%100 is 21, so the form is 0. With n = 11 the second test fails,
// and since n is nonzero the form is 1.
unsigned long Evaluate(const Node& node, unsigned long n) {
  switch (node.kind) {
    case Node::Number: return node.value;
    case Node::N: return n;
    case Node::Not: return Evaluate(*node.a, n) == 0 ? 1 : 0;
    case Node::Choice: return Evaluate(*node.a, n) != 0 ? Evaluate(*node.b, n) : Evaluate(*node.c, n);
    case Node::Binary: break;
  }
  const std::string& op = node.op;
  // && and || evaluate b only when it is needed, matching C's short-circuit.
  if (op == "&&") return Evaluate(*node.a, n) != 0 && Evaluate(*node.b, n) != 0;
  if (op == "||") return Evaluate(*node.a, n) != 0 || Evaluate(*node.b, n) != 0;
  const unsigned long a = Evaluate(*node.a, n);
  const unsigned long b = Evaluate(*node.b, n);
  if (op == "*") return a * b;
  if (op == "/") return b == 0 ? 0 : a / b;
  if (op == "%") return b == 0 ? 0 : a % b;
  if (op == "+") return a + b;
  if (op == "-") return a - b;
  if (op == "<") return a < b;
  if (op == ">") return a > b;
  if (op == "<=") return a <= b;
  if (op == ">=") return a >= b;
  if (op == "==") return a == b;
  return a != b;
}

}  // namespace

std::optional<PluralRule> PluralRule::FromExpression(std::string_view expression) {
  NodePtr root = Parser(expression).ParseAll();
  if (!root) return std::nullopt;
  return PluralRule(std::move(root));
}

// Example: in "nplurals=2; plural=(n != 1);" the search finds "plural=" after "nplurals=2; "
// ("nplurals=" does not contain it) and passes "(n != 1)" on. The expression ends at the first ";"
// or newline.
std::optional<PluralRule> PluralRule::FromHeader(std::string_view pluralForms) {
  const size_t start = pluralForms.find("plural=");
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view expression = pluralForms.substr(start + 7);
  expression = expression.substr(0, expression.find_first_of(";\n"));
  return FromExpression(expression);
}

// root_ is never null, because both factories construct a rule only from a parsed tree.
unsigned long PluralRule::FormFor(unsigned long n) const { return Evaluate(*root_, n); }

}  // namespace velmor::settings
