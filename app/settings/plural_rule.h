#pragma once
// A gettext catalogue's plural rule: the C expression after "plural=" in its Plural-Forms
// header ("n != 1", "n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2"), which picks the form of a
// text for a number.
#include <memory>
#include <optional>
#include <string_view>

namespace velmor::settings {

class PluralRule {
 public:
  // The rule of a Plural-Forms header value ("nplurals=2; plural=(n != 1);"); nullopt when it
  // is missing or not a well-formed expression of n (numbers, ( ), ! * / % + - < > <= >= ==
  // != && || ?: only).
  static std::optional<PluralRule> FromHeader(std::string_view pluralForms);
  // The rule of an expression alone ("n != 1").
  static std::optional<PluralRule> FromExpression(std::string_view expression);

  // The form's index for n (a division by zero counts as 0).
  unsigned long FormFor(unsigned long n) const;

  struct Node;

 private:
  explicit PluralRule(std::shared_ptr<const Node> root) : root_(std::move(root)) {}
  std::shared_ptr<const Node> root_;
};

}  // namespace velmor::settings
