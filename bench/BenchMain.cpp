// ssaver-bench: every benchmark of ssaver against its peers, in one run,
// ending with one table of ratios.
//
//   ssaver-bench [--data-dir DIR] [--keep-data] [Google Benchmark flags]
//
// The inputs are generated into DIR (default: a fresh folder in $TMPDIR or
// /tmp, removed at the end). Each benchmark is repeated in short runs, the
// runs of all benchmarks interleaved in random order, and the best run
// counts: ours and its peer see the same machine conditions, and the noise
// of a shared machine only ever adds time.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench/BenchData.h"
#include "bench/BenchTable.h"
#include "platform/Format.h"
#include "platform/Locale.h"

namespace ssaver::bench {

namespace {

// Keeps the best repetition of every benchmark for the table.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  explicit TableReporter(Table& table) : table_(table) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "best") {
        continue;
      }
      const std::string& name = run.run_name.function_name;
      // A benchmark that sets its own time (the CPU time of a child process)
      // is read by that time instead of this process's CPU time.
      const double time = run.run_name.time_type == "manual_time" ? run.GetAdjustedRealTime()
                                                                  : run.GetAdjustedCPUTime();
      table_.RecordTime(name, time / benchmark::GetTimeUnitMultiplier(run.time_unit));
    }
  }

 private:
  Table& table_;
};

std::string FormatValue(double value, Unit unit) {
  if (unit == Unit::Bytes) return FormatText("%.1f MiB", value / (1 << 20));
  if (value >= 1e-3) return FormatText("%.2f ms", value * 1e3);
  if (value >= 1e-6) return FormatText("%.2f us", value * 1e6);
  return FormatText("%.2f ns", value * 1e9);
}

std::string MachineName() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.starts_with("model name")) return line.substr(line.find(':') + 2);
  }
  return "an unknown processor";
}

// Runs Generate in a child process: its memory must not count towards the
// peak-memory cases, which are forked from this process.
void GenerateInChild(const BenchData& data) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    try {
      data.Generate();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "ssaver-bench: cannot generate the inputs: %s\n", e.what());
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    throw std::runtime_error("generating the inputs failed");
  }
}

}  // namespace

double BestOf(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

std::optional<double> Table::Value(const std::string& key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void Table::Print() const {
  std::printf(
      "ssaver-bench on %s, %ld CPUs: best CPU time of interleaved runs; above 1 = ours ahead\n",
      MachineName().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("%-58s %12s %12s %8s %8s\n", "case", "ours", "reference", "ratio", "target");
  for (const Row& row : rows_) {
    if (row.label.starts_with("# ")) {
      std::printf("%s\n", row.label.c_str());
      continue;
    }
    const std::optional<double> ours = Value(row.ours);
    std::optional<double> reference = row.limit;
    for (const std::string& peer : row.peers) {
      const std::optional<double> value = Value(peer);
      if (value && (!reference || *value < *reference)) reference = value;
    }
    const std::string oursText = ours ? FormatValue(*ours, row.unit) : "n/a";
    const std::string referenceText = reference ? FormatValue(*reference, row.unit) : "";
    std::string ratioText, verdict;
    if (ours && reference && *ours > 0) {
      const double ratio = *reference / *ours;
      ratioText = FormatText("%.2f", ratio);
      if (row.target > 0) verdict = ratio >= row.target ? "held" : "MISSED";
    } else if (row.target > 0) {
      verdict = "not run";
    }
    const std::string targetText = row.target > 0 ? FormatText(">=%.2f", row.target) : "";
    std::string line =
        FormatText("  %-56s %12s %12s %8s %8s  %s", row.label.c_str(), oursText.c_str(),
                   referenceText.c_str(), ratioText.c_str(), targetText.c_str(), verdict.c_str());
    line.erase(line.find_last_not_of(' ') + 1);
    std::printf("%s\n", line.c_str());
  }
  std::fflush(stdout);
}

}  // namespace ssaver::bench

int main(int argc, char** argv) {
  using namespace ssaver::bench;
  if (argc >= 2 && std::strcmp(argv[1], "--memory-case") == 0) return RunMemoryCase(argc, argv);
  ssaver::InitLocaleFromEnvironment();

  std::string dataDir;
  bool keepData = false;
  // Defaults first, so that flags given on the command line override them.
  std::vector<char*> args = {argv[0]};
  std::string defaults[] = {"--benchmark_repetitions=50", "--benchmark_min_time=0.02",
                            "--benchmark_enable_random_interleaving=true",
                            "--benchmark_display_aggregates_only=true"};
  for (std::string& flag : defaults) args.push_back(flag.data());
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc) {
      dataDir = argv[++i];
    } else if (std::strcmp(argv[i], "--keep-data") == 0) {
      keepData = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  int benchArgc = static_cast<int>(args.size());
  benchmark::Initialize(&benchArgc, args.data());
  if (benchmark::ReportUnrecognizedArguments(benchArgc, args.data())) return 2;

  try {
    const bool ownDir = dataDir.empty();
    if (ownDir) {
      const char* tmp = std::getenv("TMPDIR");
      std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ssaver-bench-XXXXXX";
      if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temp dir");
      dataDir = pattern;
    } else {
      std::filesystem::create_directories(dataDir);
    }
    const BenchData data(dataDir);
    std::fprintf(stderr, "ssaver-bench: generating inputs in %s\n", dataDir.c_str());
    GenerateInChild(data);

    Table table;
    std::fprintf(stderr, "ssaver-bench: peak memory, one fresh process per case\n");
    MeasurePeakMemory(table, data, "/proc/self/exe");
    RegisterCipherBenchmarks(table);
    RegisterArchiveBenchmarks(table, data);
    RegisterShowBenchmarks(table, data);
    // The runs go to standard error; standard output gets the table alone.
    TableReporter reporter(table);
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    table.Print();
    if (ownDir && !keepData) std::filesystem::remove_all(dataDir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ssaver-bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
