// The one table scripts/bench prints: each row sets one of our measurements
// against a reference taken in the same run (a peer library, the floor of a
// tick, or a fixed limit), as a ratio where above 1 means we are ahead.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ssaver::bench {

enum class Unit { Seconds, Bytes };

struct Row {
  std::string label;
  std::string ours;                // a benchmark name, or a measurement's key
  std::vector<std::string> peers;  // the fastest of them is the reference
  std::optional<double> limit;     // a fixed reference instead of peers
  double target = 0;               // the least ratio that holds the target; 0: none
  Unit unit = Unit::Seconds;
};

class Table {
 public:
  // ours against the fastest of peers (benchmark names).
  void Compare(std::string label, std::string ours, std::vector<std::string> peers,
               double target = 0) {
    Add(std::move(label), std::move(ours), std::move(peers), std::nullopt, target, Unit::Seconds);
  }
  // ours against a fixed reference.
  void AgainstLimit(std::string label, std::string ours, double limit, double target, Unit unit) {
    Add(std::move(label), std::move(ours), {}, limit, target, unit);
  }
  // ours alone, for scale.
  void Show(std::string label, std::string ours, Unit unit) {
    Add(std::move(label), std::move(ours), {}, std::nullopt, 0, unit);
  }
  void Section(const std::string& title) {
    Add("# " + title, {}, {}, std::nullopt, 0, Unit::Seconds);
  }
  // A value measured outside Google Benchmark (peak memory, in bytes).
  void Record(const std::string& key, double value) { values_[key] = value; }
  // Best CPU time of one iteration, in seconds.
  void RecordTime(const std::string& name, double seconds) { values_[name] = seconds; }

  void Print() const;

 private:
  std::optional<double> Value(const std::string& key) const;
  void Add(std::string label, std::string ours, std::vector<std::string> peers,
           std::optional<double> limit, double target, Unit unit) {
    rows_.push_back(Row{std::move(label), std::move(ours), std::move(peers), limit, target, unit});
  }

  std::vector<Row> rows_;
  std::map<std::string, double> values_;
};

// The least of the repetitions: noise only ever adds time.
double BestOf(const std::vector<double>& values);

// Registers a benchmark with the "best" statistic the table reads. The table
// uses the process's CPU time (page faults and reads from the page cache
// included): on a shared machine the wall clock also counts the time others
// hold the processor.
template <class Fn, class... Args>
benchmark::internal::Benchmark* Register(const std::string& name, Fn&& fn, Args&&... args) {
  return benchmark::RegisterBenchmark(name.c_str(), std::forward<Fn>(fn),
                                      std::forward<Args>(args)...)
      ->ComputeStatistics("best", BestOf);
}

// Registration of each group of benchmarks and its rows.
class BenchData;
void RegisterCipherBenchmarks(Table& table);
void RegisterArchiveBenchmarks(Table& table, const BenchData& data);
void RegisterShowBenchmarks(Table& table, const BenchData& data);
// Runs the peak-memory cases, each in a fresh process, and records them.
void MeasurePeakMemory(Table& table, const BenchData& data, const char* self);
// The body of such a process; answers its exit status.
int RunMemoryCase(int argc, char** argv);

}  // namespace ssaver::bench
