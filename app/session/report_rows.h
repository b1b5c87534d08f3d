#pragma once
// The rows of an extraction's (or a test's) report, made one at a time when shown: a report of
// a million entries keeps per row only the entry's index and its outcome, and makes the row's
// full path and outcome text when the window, the terminal or a test asks for that row.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/compression_item.h"

namespace velmor::engine {
class TJclCompressionArchive;
}

namespace velmor::app {

// One row of a report as it is shown.
struct TReportRow {
  std::string path;     // full path on disk (a test's report: the path inside the archive)
  std::string outcome;  // translated outcome text: success, failure, skipped, "취소", or empty
  engine::TJclCompressionOperationSuccess result = engine::TJclCompressionOperationSuccess::osNoOperation;
};

class TReportRows {
 public:
  virtual ~TReportRows() = default;
  virtual size_t Count() const = 0;
  // Row i, 0 <= i < Count().
  virtual TReportRow Row(size_t i) const = 0;
};

// Rows given whole (a report made by hand).
class TReportRowList final : public TReportRows {
 public:
  explicit TReportRowList(std::vector<TReportRow> rows) : rows_(std::move(rows)) {}
  size_t Count() const override { return rows_.size(); }
  TReportRow Row(size_t i) const override { return rows_[i]; }

 private:
  std::vector<TReportRow> rows_;
};

// The translated report text of an outcome ("성공", "실패 (암호 오류)", ...); empty for none.
std::string OutcomeText(engine::TJclCompressionOperationSuccess s);

// Rows of an archive's entries: per row the entry's engine index and its outcome. The path of
// a row comes from pathOf when the row is made; a row without an outcome (the operation was
// stopped before it) reads "취소". Valid while the archive's entries stay as they were.
class TEntryRows final : public TReportRows {
 public:
  using PathOf = std::function<std::string(uint32_t index, engine::TJclCompressionOperationSuccess outcome)>;
  explicit TEntryRows(PathOf pathOf) : pathOf_(std::move(pathOf)) {}
  void Reserve(size_t rows);
  void Add(uint32_t index, engine::TJclCompressionOperationSuccess outcome);
  size_t Count() const override { return entries_.size(); }
  TReportRow Row(size_t i) const override;

 private:
  PathOf pathOf_;
  std::vector<uint32_t> entries_;
  std::vector<engine::TJclCompressionOperationSuccess> outcomes_;
};

}  // namespace velmor::app
