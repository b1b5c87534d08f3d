// Passwords offered to the ACE decoder: the archive's own password (asked for when it has
// none), then the configured fallback, each once per entry and never the one the decoder
// already holds; and the "acepassword" setting that supplies the fallback.
#include <gtest/gtest.h>

#include "adapters/ace/ace_password_offers.h"
#include "app/settings/settings_store.h"
#include "support/test_support.h"

namespace velmor::test {
namespace {

using velmor::adapters::AcePasswordOffers;
using Offers = std::vector<std::optional<std::string>>;

Offers Drain(AcePasswordOffers& offers, int n) {
  Offers out;
  for (int i = 0; i < n; ++i) out.push_back(offers.Next());
  return out;
}

TEST(AcePasswordOffers, TriesTheArchivePasswordAndTheFallbackOncePerEntry) {
  // The decoder starts with the archive's password, which fails: only the fallback is left.
  AcePasswordOffers offers([] { return std::string("mine"); }, "fallback", "mine");
  EXPECT_EQ(Drain(offers, 2), (Offers{"fallback", std::nullopt}));
  // The next entry: the decoder now holds the fallback, so the archive's password comes again.
  offers.StartEntry();
  EXPECT_EQ(Drain(offers, 2), (Offers{"mine", std::nullopt}));
}

TEST(AcePasswordOffers, AsksForTheArchivePasswordOnlyWhenItHasNone) {
  AcePasswordOffers offers([] { return std::string("typed"); }, "fallback", "");
  EXPECT_EQ(Drain(offers, 3), (Offers{"typed", "fallback", std::nullopt}));

  AcePasswordOffers declined([] { return std::string(); }, "", "");
  EXPECT_EQ(declined.Next(), std::nullopt);

  AcePasswordOffers same([] { return std::string("x"); }, "x", "");
  EXPECT_EQ(Drain(same, 2), (Offers{"x", std::nullopt}));
}

TEST(AcePasswordSetting, DefaultsToTheKnownFallbackAndCanBeChangedOrEmptied) {
  const auto file = MakeTempDir("ini") / "Velmor.ini";
  {
    velmor::settings::SettingsStore settings(file);
    EXPECT_EQ(settings.AcePassword(), "quillbranchy");
    settings.SetAcePassword("");
  }
  EXPECT_EQ(velmor::settings::SettingsStore(file).AcePassword(), "");
  {
    velmor::settings::SettingsStore settings(file);
    settings.SetAcePassword("1234");
  }
  EXPECT_EQ(velmor::settings::SettingsStore(file).AcePassword(), "1234");
}

}  // namespace
}  // namespace velmor::test
