#pragma once
// The target of one extracted entry, decided in one place for every extracting writer: the
// engine's callback (7z.so's formats) and the decoder formats that write their files
// themselves (EGG/ALZ, ACE, LZX). The stored name is joined to the destination and refused
// when it would leave it; the duplicate question (the archive's OnExtract event) may rename,
// skip, hand over a stream of its own or stop; a renamed target must still lie inside the
// destination. Folders, links and the file itself are the writer's business afterwards.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/com_ptr.h"
#include "engine/compression_item.h"
#include "engine/sevenzip_interfaces.h"

namespace velmor::engine {

enum class PlanAction {
  Write,    // write the entry to target
  Skip,     // write nothing; outcome says why (osNoOperation: the library's result decides)
  Replace,  // the question's answer put a stream of its own in place of the file
  Cancel,   // the extraction was stopped at this entry
};

struct EntryPlan {
  PlanAction action = PlanAction::Skip;
  // Write: the target in normal form. Otherwise the name that labels the entry's row: the
  // refused stored name under the destination, or the target offered to the question (a
  // renamed target that would leave the destination is not kept).
  std::filesystem::path target;
  TJclCompressionOperationSuccess outcome = TJclCompressionOperationSuccess::osNoOperation;
  ComPtr<ISequentialOutStream> stream;  // Replace: where the data goes
};

// What the planner needs to know about an entry.
struct EntryFacts {
  // The name that decides the target: the stored path, or for a nameless single stream the
  // name taken from the archive's.
  std::string_view stored;
  bool isFolder = false;
};

// Asks the duplicate question of one entry: once per planned entry whose name passed.
class TargetQuestion {
 public:
  virtual ~TargetQuestion() = default;
  // fileName is the target as text; the answer may change it, put a stream in place of the
  // file, or decide an outcome (Decided()).
  virtual void Ask(std::string& fileName, ComPtr<ISequentialOutStream>& stream) = 0;
  // The outcome the answer put on the entry (osSkip, ...); osNoOperation when none.
  virtual TJclCompressionOperationSuccess Decided() const = 0;
  // True once the extraction was stopped.
  virtual bool Cancelled() const = 0;
};

class ExtractPlanner {
 public:
  // destination as the writer joins names to it; keepPaths false keeps only the last name.
  ExtractPlanner(std::filesystem::path destination, bool keepPaths);

  const std::filesystem::path& Destination() const { return destination_; }
  bool KeepPaths() const { return keepPaths_; }

  // The target of an entry before any question: false (and *rowName the refused stored name
  // under the destination) when its name would leave the destination.
  bool Resolve(std::string_view stored, std::filesystem::path* target, std::string* rowName) const;

  // The whole decision for an entry that is to be written.
  EntryPlan Plan(const EntryFacts& entry, TargetQuestion& question) const;

 private:
  std::filesystem::path destination_;
  std::filesystem::path normalDestination_;
  bool keepPaths_;
};

}  // namespace velmor::engine
