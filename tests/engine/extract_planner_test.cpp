// The target decision shared by the engine's callback and the decoder formats: name checks,
// the duplicate question's answers, and a renamed target that would leave the destination.
#include <gtest/gtest.h>

#include <functional>

#include "engine/extract_planner.h"
#include "engine/file_streams.h"

namespace velmor::engine {
namespace {

using OS = TJclCompressionOperationSuccess;

// A TargetQuestion whose Ask counts its calls and runs a scripted answer; the answer may rewrite
// the file name, hand over a stream, or set decided or cancelled, which Decided and Cancelled then
// report to the planner.
class ScriptedQuestion final : public TargetQuestion {
 public:
  std::function<void(std::string&, ComPtr<ISequentialOutStream>&, ScriptedQuestion&)> answer;
  OS decided = OS::osNoOperation;
  bool cancelled = false;
  int asked = 0;
  void Ask(std::string& fileName, ComPtr<ISequentialOutStream>& stream) override {
    ++asked;
    if (answer) answer(fileName, stream, *this);
  }
  OS Decided() const override { return decided; }
  bool Cancelled() const override { return cancelled; }
};

// Each case gives a stored name, the path mode and the folder flag, plus the expected action,
// outcome, final target and whether the question was asked.
TEST(ExtractPlanner, NamesAndAnswersDecideTheTarget) {
  using Answer = std::function<void(std::string&, ComPtr<ISequentialOutStream>&, ScriptedQuestion&)>;
  const Answer none;
  const auto renameTo = [](std::string to) {
    return Answer([to](std::string& f, ComPtr<ISequentialOutStream>&, ScriptedQuestion&) { f = to; });
  };
  struct Case {
    const char* what;
    const char* stored;
    bool keepPaths;
    bool isFolder;
    Answer answer;
    PlanAction action;
    OS outcome;
    const char* target;
    bool asked;
  };
  // "../x" and "/etc/x" are skipped with osUnsafePath before any question is asked; a rename is
  // checked again after Ask, and a target outside "/d/" or equal to "/d/" is refused while the
  // unrenamed target is reported, except for a flattened folder.
  const Case cases[] = {
      {"plain", "a/b.txt", true, false, none, PlanAction::Write, OS::osNoOperation, "/d/a/b.txt", true},
      {"dot parts", "./a//b.txt", true, false, none, PlanAction::Write, OS::osNoOperation, "/d/a/b.txt", true},
      {"flattened", "a/b.txt", false, false, none, PlanAction::Write, OS::osNoOperation, "/d/b.txt", true},
      {"climbs out", "../x", true, false, none, PlanAction::Skip, OS::osUnsafePath, "/d/../x", false},
      {"absolute", "/etc/x", true, false, none, PlanAction::Skip, OS::osUnsafePath, "/d//etc/x", false},
      {"renamed inside", "a.txt", true, false, renameTo("/d/a(1).txt"), PlanAction::Write, OS::osNoOperation,
       "/d/a(1).txt", true},
      {"renamed outside", "a.txt", true, false, renameTo("/d/../e/a.txt"), PlanAction::Skip, OS::osUnsafePath,
       "/d/a.txt", true},
      {"renamed to the destination", "a.txt", true, false, renameTo("/d/"), PlanAction::Skip, OS::osUnsafePath,
       "/d/a.txt", true},
      {"flat folder onto the destination", "f/", false, true, renameTo("/d/"), PlanAction::Write,
       OS::osNoOperation, "/d/", true},
      {"kept folder onto the destination", "f/", true, true, renameTo("/d/"), PlanAction::Skip, OS::osUnsafePath,
       "/d/f", true},
      {"skipped", "a.txt", true, false,
       Answer([](std::string&, ComPtr<ISequentialOutStream>&, ScriptedQuestion& q) { q.decided = OS::osSkip; }),
       PlanAction::Skip, OS::osSkip, "/d/a.txt", true},
      {"stopped", "a.txt", true, false,
       Answer([](std::string&, ComPtr<ISequentialOutStream>&, ScriptedQuestion& q) { q.cancelled = true; }),
       PlanAction::Cancel, OS::osNoOperation, "/d/a.txt", true},
      {"own stream", "a.txt", true, false,
       Answer([](std::string&, ComPtr<ISequentialOutStream>& s, ScriptedQuestion& q) {
         // The answer supplies its own stream and also sets cancelled; the case expects Replace,
         // so the stream takes precedence over the stop.
         s = ComPtr<ISequentialOutStream>(MakeCom<DiscardStream>().Get());
         q.cancelled = true;  // a stream wins over the stop: the library is handed it
       }),
       PlanAction::Replace, OS::osNoOperation, "/d/a.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // "/d/" is the destination; keepPaths chooses between keeping folders and keeping only the
    // last name, so "a/b.txt" becomes "/d/b.txt".
    const ExtractPlanner planner("/d/", c.keepPaths);
    ScriptedQuestion question;
    question.answer = c.answer;
    const EntryPlan plan = planner.Plan({.stored = c.stored, .isFolder = c.isFolder}, question);
    EXPECT_EQ(plan.action, c.action);
    EXPECT_EQ(plan.outcome, c.outcome);
    EXPECT_EQ(plan.target.string(), c.target);
    // The question may go unasked only for names rejected before it, the "climbs out" and
    // "absolute" cases.
    EXPECT_EQ(question.asked, c.asked ? 1 : 0);
    // The plan carries a stream only with Replace, that is, when the answer supplied one; every
    // other action carries none.
    EXPECT_EQ(static_cast<bool>(plan.stream), c.action == PlanAction::Replace);
  }
}

}  // namespace
}  // namespace velmor::engine
