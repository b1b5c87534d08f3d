#include "app/update/reminder_date.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <vector>

namespace velmor::update {
namespace {

// The runs of digits in text, with the separators between them ignored (at most 4 numbers).
std::optional<std::vector<int>> Numbers(std::string_view text) {
  std::vector<int> numbers;
  std::vector<size_t> widths;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isdigit(c)) {
      size_t j = i;
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      if (j - i > 4) return std::nullopt;
      int value = 0;
      std::from_chars(text.data() + i, text.data() + j, value);
      numbers.push_back(value);
      widths.push_back(j - i);
      i = j;
    } else if (c == '-' || c == '/' || c == '.' || c == ' ') {
      ++i;
    } else {
      return std::nullopt;
    }
  }
  if (numbers.size() != 3) return std::nullopt;
  // The year is the number written with four digits; mark it by making the others negative
  // when it stands last, so the caller can tell the orders apart.
  if (widths[0] == 4) return numbers;
  if (widths[2] == 4) return std::vector<int>{numbers[2], -numbers[0], -numbers[1]};
  return std::nullopt;
}

}  // namespace

std::string FormatReminderDate(Day day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()));
  return text;
}

std::optional<Day> ReadReminderDate(std::string_view text) {
  const auto numbers = Numbers(text);
  if (!numbers) return std::nullopt;
  const auto& n = *numbers;
  std::optional<Day> day;
  if (n[1] >= 0) {
    day = Day{std::chrono::year(n[0]), std::chrono::month(static_cast<unsigned>(n[1])),
              std::chrono::day(static_cast<unsigned>(n[2]))};
  } else {
    // Year last: "d.M.yyyy" when dots separate (European), else "M/d/yyyy" (US).
    const bool dayFirst = text.find('.') != std::string_view::npos;
    const unsigned first = static_cast<unsigned>(-n[1]);
    const unsigned second = static_cast<unsigned>(-n[2]);
    day = Day{std::chrono::year(n[0]), std::chrono::month(dayFirst ? second : first),
              std::chrono::day(dayFirst ? first : second)};
  }
  if (!day->ok()) return std::nullopt;
  return day;
}

Day Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Day{std::chrono::year(local.tm_year + 1900), std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
             std::chrono::day(static_cast<unsigned>(local.tm_mday))};
}

bool NoticeAllowed(std::string_view stored, Day today) {
  const auto day = ReadReminderDate(stored);
  return !day || std::chrono::sys_days(*day) <= std::chrono::sys_days(today);
}

std::string ReminderValue(bool suppressForAWeek, Day today) {
  const auto day = std::chrono::sys_days(today) + std::chrono::days(suppressForAWeek ? 7 : 0);
  return FormatReminderDate(Day(day));
}

}  // namespace velmor::update
