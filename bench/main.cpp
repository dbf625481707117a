// qel_bench: each registered routine's rate, as a share of the machine's limit or streaming rate,
// for each processor profile and thread count.
//
// The CPU type is fixed once per process, so the driver runs itself once per profile and thread
// count. Each child installs its profile before the first CPU query (as the tests do), measures
// the limit and the streaming rate on its thread count, runs the routines one at a time through
// Google Benchmark (best of several short runs), measuring the routine's reference again right
// after it, and prints its figures as tab-separated lines, which the driver gathers into one table.
// An entry with a thread count of its own runs on that many of the library's threads in every
// child, with its reference on the same count and the OpenMP default left at the child's.
//
// Options: --profiles=type0,type3  --threads=1,8  --filter=REGEX  --runs=5  --min-time=0.05
#include <omp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "qel/service.h"
#include "registry.h"
#include "service/cpu.h"
#include "support/profiles.h"

extern char** environ;

namespace qel::bench {
namespace {

struct Options {
  std::vector<std::string> profiles{
      "type0", "type0_fam10h", "type1", "type2", "type2_sse41_l2small", "type2_sse41_l2large", "type3"};
  std::vector<int> threads;
  std::string filter = ".";
  int runs = 5;
  double min_time = 0.05;
};

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) out.push_back(item);
  return out;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&](const char* key) -> const char* {
      const std::size_t n = std::strlen(key);
      return a.compare(0, n, key) == 0 ? a.c_str() + n : nullptr;
    };
    const char* v = nullptr;
    if ((v = value("--profiles=")) != nullptr) {
      o.profiles = split(v);
    } else if ((v = value("--threads=")) != nullptr) {
      o.threads.clear();
      for (const std::string& t : split(v)) o.threads.push_back(std::max(1, std::atoi(t.c_str())));
    } else if ((v = value("--filter=")) != nullptr) {
      o.filter = v;
    } else if ((v = value("--runs=")) != nullptr) {
      o.runs = std::max(1, std::atoi(v));
    } else if ((v = value("--min-time=")) != nullptr) {
      o.min_time = std::max(0.001, std::atof(v));
    } else if (a != "--child") {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return false;
    }
  }
  for (const std::string& p : o.profiles)
    if (test::find_profile(p) == nullptr) {
      std::fprintf(stderr, "unknown profile %s\n", p.c_str());
      return false;
    }
  if (o.threads.empty()) {
    o.threads.push_back(1);
    if (omp_get_num_procs() > 1) o.threads.push_back(omp_get_num_procs());
  }
  return true;
}

// ---- The child: one profile, one thread count.

/// Keeps the best run of each benchmark: the highest rate and the shortest call.
class BestOf : public benchmark::BenchmarkReporter {
 public:
  struct Best {
    double rate = 0.0;
    double seconds = 0.0;
  };
  std::map<std::string, Best> best;

  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations == 0) continue;
      Best& b = best[r.run_name.function_name];
      const auto rate = r.counters.find("rate");
      if (rate != r.counters.end()) b.rate = std::max(b.rate, rate->second.value);
      const double s = r.real_accumulated_time / static_cast<double>(r.iterations);
      if (b.seconds == 0.0 || s < b.seconds) b.seconds = s;
    }
  }
};

/// `name` as a regular expression that matches it alone (Google Benchmark appends "/..." to it).
std::string exact(const std::string& name) {
  std::string out = "^";
  for (char c : name) {
    if (std::strchr(".^$|()[]{}*+?\\", c) != nullptr) out += '\\';
    out += c;
  }
  return out + "(/|$)";
}

int child(const Options& o, int threads) {
  if (const char* p = std::getenv("QEL_BENCH_PROFILE")) test::install_profile(*test::find_profile(p));
  QEL_Set_Num_Threads(threads);
  std::printf("type\t%d\n", qel_serv_cpu_detect());
  std::printf("limit\t%.6g\n", limit_flops(threads, o.runs, o.min_time));
  std::printf("stream\t%.6g\n", stream_bytes(threads, o.runs, o.min_time));
  std::fflush(stdout);

  for (const Entry& e : entries())
    for (Int n : e.sizes) {
      const std::string name = e.name + "/" + std::to_string(n);
      benchmark::RegisterBenchmark(name.c_str(),
                                   [&e, n](benchmark::State& state) {
                                     const double work = e.body(state, n);
                                     state.counters["rate"] =
                                         benchmark::Counter(work * static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate);
                                   })
          ->Repetitions(o.runs)
          ->UseRealTime();
    }
  std::string min_time = "--benchmark_min_time=" + std::to_string(o.min_time);
  char name[] = "qel_bench";
  char* args[] = {name, min_time.data(), nullptr};
  int argc = 2;
  benchmark::Initialize(&argc, args);

  // One routine at a time, each followed by its reference: on a shared machine the memory's and
  // the cores' rates drift over minutes, and a share is only meaningful against a reference taken
  // beside the rate it divides.
  std::regex wanted;
  try {
    wanted.assign(o.filter, std::regex::extended);
  } catch (const std::regex_error&) {
    std::fprintf(stderr, "bad filter %s\n", o.filter.c_str());
    return 2;
  }
  BestOf report;
  std::map<std::string, double> reference;
  for (const Entry& e : entries())
    for (Int n : e.sizes) {
      const std::string routine = e.name + "/" + std::to_string(n);
      if (!std::regex_search(routine, wanted)) continue;
      const int own = e.threads > 0 ? e.threads : threads;
      QEL_Set_Num_Threads(own);
      const bool ran = benchmark::RunSpecifiedBenchmarks(&report, exact(routine)) != 0;
      QEL_Set_Num_Threads(threads);
      if (!ran) continue;
      if (e.measure == Measure::flops) reference[routine] = limit_flops(own, o.runs, o.min_time);
      if (e.measure == Measure::bytes) reference[routine] = stream_bytes(own, o.runs, o.min_time);
    }
  for (const auto& [routine, b] : report.best)
    std::printf("run\t%s\t%.6g\t%.6g\t%.6g\n", routine.c_str(), b.rate, b.seconds,
                reference.contains(routine) ? reference[routine] : 0.0);
  return 0;
}

// ---- The driver.

struct ChildResult {
  std::string profile;
  int threads = 1;
  int type = -1;
  double limit = 0.0, stream = 0.0;
  /// Each routine's best run and the reference measured right after it (0 when it has none).
  struct Run {
    std::string name;
    BestOf::Best best;
    double reference = 0.0;
  };
  std::vector<Run> runs;
};

/// Runs this program as a child with the profile and thread count in its environment; false when
/// it fails.
bool run_child(const char* self, int argc, char** argv, const std::string& profile, int threads,
               ChildResult& out) {
  std::vector<std::string> env_store;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    if (v.rfind("QEL_BENCH_PROFILE=", 0) == 0 || v.rfind("QEL_NUM_THREADS=", 0) == 0 ||
        v.rfind("OMP_NUM_THREADS=", 0) == 0 || v.rfind("QEL_DYNAMIC=", 0) == 0)
      continue;
    env_store.push_back(v);
  }
  env_store.push_back("QEL_BENCH_PROFILE=" + profile);
  env_store.push_back("QEL_NUM_THREADS=" + std::to_string(threads));
  env_store.push_back("OMP_NUM_THREADS=" + std::to_string(threads));
  env_store.push_back("QEL_DYNAMIC=false");
  std::vector<char*> env;
  for (std::string& v : env_store) env.push_back(v.data());
  env.push_back(nullptr);

  std::string child_flag = "--child", threads_flag = "--threads=" + std::to_string(threads);
  std::vector<char*> args{argv[0], child_flag.data()};
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--threads=", 10) != 0) args.push_back(argv[i]);
  args.push_back(threads_flag.data());
  args.push_back(nullptr);

  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return false;
  }
  FILE* in = fdopen(fds[0], "r");
  out.profile = profile;
  out.threads = threads;
  char line[4096];
  while (in != nullptr && std::fgets(line, sizeof line, in) != nullptr) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string item; std::getline(ss, item, '\t');) f.push_back(item);
    if (f.size() == 2 && f[0] == "type") out.type = std::atoi(f[1].c_str());
    if (f.size() == 2 && f[0] == "limit") out.limit = std::atof(f[1].c_str());
    if (f.size() == 2 && f[0] == "stream") out.stream = std::atof(f[1].c_str());
    if (f.size() == 5 && f[0] == "run")
      out.runs.push_back(
          {f[1], BestOf::Best{std::atof(f[2].c_str()), std::atof(f[3].c_str())}, std::atof(f[4].c_str())});
  }
  if (in != nullptr) std::fclose(in);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const Entry* entry_of(const std::string& run_name) {
  const std::string routine = run_name.substr(0, run_name.rfind('/'));
  for (const Entry& e : entries())
    if (e.name == routine) return &e;
  return nullptr;
}

int driver(const Options& o, int argc, char** argv) {
  char self[4096];
  const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (len <= 0) return 1;
  self[len] = '\0';

  std::printf(
      "Best of %d runs of at least %.3g s each. Limit: independent mulpd and addpd on registers;\n"
      "stream: y += a*x on 2 x 64 MiB. Shares are of the limit (flops) or of the stream (bytes)\n"
      "measured right after each routine; below, the references at the start of each run.\n\n",
      o.runs, o.min_time);
  std::printf("%-22s %4s %7s %14s %12s\n", "profile", "type", "threads", "limit GFLOP/s", "stream GB/s");
  std::vector<ChildResult> results;
  int failed = 0;
  for (const std::string& p : o.profiles)
    for (int t : o.threads) {
      ChildResult r;
      if (!run_child(self, argc, argv, p, t, r)) {
        std::printf("%-22s the run on %d threads failed\n", p.c_str(), t);
        ++failed;
        continue;
      }
      std::printf("%-22s %4d %7d %14.2f %12.2f\n", p.c_str(), r.type, t, r.limit * 1e-9, r.stream * 1e-9);
      std::fflush(stdout);
      results.push_back(std::move(r));
    }

  std::printf("\n%-28s %-22s %4s %7s %16s %7s\n", "routine/size", "profile", "type", "threads", "rate",
              "share");
  for (const ChildResult& r : results)
    for (const auto& [name, b, reference] : r.runs) {
      const Entry* e = entry_of(name);
      char rate[32], share[16] = "-";
      if (e == nullptr || e->measure == Measure::calls) {
        std::snprintf(rate, sizeof rate, "%.1f ns/call", b.seconds * 1e9);
      } else if (e->measure == Measure::flops) {
        std::snprintf(rate, sizeof rate, "%.2f GFLOP/s", b.rate * 1e-9);
        const double limit = reference > 0 ? reference : r.limit;
        if (limit > 0) std::snprintf(share, sizeof share, "%.0f%%", 100.0 * b.rate / limit);
      } else {
        std::snprintf(rate, sizeof rate, "%.2f GB/s", b.rate * 1e-9);
        const double stream = reference > 0 ? reference : r.stream;
        if (stream > 0) std::snprintf(share, sizeof share, "%.0f%%", 100.0 * b.rate / stream);
      }
      const int threads = e != nullptr && e->threads > 0 ? e->threads : r.threads;
      std::printf("%-28s %-22s %4d %7d %16s %7s\n", name.c_str(), r.profile.c_str(), r.type, threads, rate,
                  share);
    }
  return failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace qel::bench

int main(int argc, char** argv) {
  qel::bench::Options o;
  if (!qel::bench::parse(argc, argv, o)) return 2;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--child") == 0) return qel::bench::child(o, o.threads.front());
  return qel::bench::driver(o, argc, argv);
}
