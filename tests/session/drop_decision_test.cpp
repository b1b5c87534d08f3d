// The decision about files dropped on the main window: open, new or add, and when to ask.
#include <gtest/gtest.h>

#include "app/dialog_logic/drop_decision.h"

using namespace velmor;
using app::TDropChoice;

TEST(DropDecision, AsksOnlyWhenThereIsAChoice) {
  // Only paths ending in .zip count as archives here, so a .rar, a .txt and a bare folder name are
  // all non-archives.
  const auto isArchive = [](const std::string& path) { return path.ends_with(".zip"); };
  // There are three window states: nothing shown, a shown archive that cannot be updated, and a
  // shown one that can.
  const app::TDropState none{false, false, ""};
  const app::TDropState readOnly{true, false, "/w/shown.rar"};
  const app::TDropState updatable{true, true, "/w/shown.zip"};
  const struct {
    const char* what;
    std::vector<std::string> paths;
    app::TDropState state;
    bool ask, open, add;
    TDropChoice choice;
  } cases[] = {
      {"one archive, none shown: open at once", {"/w/a.zip"}, none, false, true, false, TDropChoice::Open},
      {"one archive over an updatable one: all three", {"/w/a.zip"}, updatable, true, true, true, TDropChoice::Nothing},
      {"the shown archive itself: open and new", {"/w/shown.zip"}, updatable, true, true, false, TDropChoice::Nothing},
      {"one archive over a read-only one: open and new", {"/w/a.zip"}, readOnly, true, true, false, TDropChoice::Nothing},
      {"two files, none shown: new without asking", {"/w/a.txt", "/w/b.txt"}, none, false, false, false, TDropChoice::New},
      {"two archives, none shown: new", {"/w/a.zip", "/w/b.zip"}, none, false, false, false, TDropChoice::New},
      {"a folder over a read-only one: new", {"/w/docs"}, readOnly, false, false, false, TDropChoice::New},
      {"a file over an updatable one: new and add", {"/w/a.txt"}, updatable, true, false, true, TDropChoice::Nothing},
      {"nothing dropped", {}, updatable, false, false, false, TDropChoice::Nothing},
  };
  // Each case is checked for whether the person is asked and for the choice that results.
  for (const auto& c : cases) {
    const app::TDropDecision d = app::DecideDrop(c.paths, c.state, isArchive);
    EXPECT_EQ(d.Ask, c.ask) << c.what;
    // The offers are compared only when the person is asked. While asking, the choice stays
    // Nothing; without asking, the choice alone is the outcome.
    if (d.Ask) {
      EXPECT_EQ(d.OfferOpen, c.open) << c.what;
      EXPECT_EQ(d.OfferAdd, c.add) << c.what;
    }
    EXPECT_EQ(d.Choice, c.choice) << c.what;
  }
}
