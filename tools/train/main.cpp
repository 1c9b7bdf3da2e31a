// Trains the engine's networks and writes their blobs. Run it as ./dev train.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <thread>

#include "tools/train/accuracy.h"
#include "tools/train/learn/training.h"
#include "tools/train/steady_arithmetic.h"
#include "tools/train/templates.h"

namespace train {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage =
    "usage: train FOLDER [--threads N] [--effort FACTOR] [--seed N] [SLOT...]\n"
    "A slot is a character network's number or any blob's name; without one, all are trained.\n"
    "New filters (slot 0) make every classifier stale. --effort 0 only measures.\n"
    "A seed other than 0 trains another network of the same course, to see how far chance goes.\n";
constexpr std::string_view kFiltersName = eqpx::kCharBlobNames[eqpx::char_slot::kFeatures];
constexpr std::string_view kTemplatesName = "glyph_templates";

struct Options {
  fs::path folder;
  // hardware_concurrency may return 0 when it cannot tell, so at least one thread is asked for.
  int threads = std::max(1u, std::thread::hardware_concurrency());
  double effort = 1;
  int seed = 0;
  std::vector<std::string> names;

  // An empty list stands for everything.
  bool wants(std::string_view name) const {
    return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
  }
};

// Turns a number or a name into the blob's name, so that wants() need only compare names. An
// unknown slot throws here, before any training starts.
std::string resolve_name(const std::string& slot, const std::vector<Course>& courses) {
  if (slot == "0") return std::string(kFiltersName);
  if (slot == kFiltersName || slot == kTemplatesName) return slot;
  for (const Course& course : courses) {
    if (slot == course.name || slot == std::to_string(course.slot)) return std::string(course.name);
  }
  throw std::invalid_argument("no slot " + slot + "\n" + std::string(kUsage));
}

Options parse_options(const std::vector<std::string>& words, const std::vector<Course>& courses) {
  if (words.empty()) throw std::invalid_argument(std::string(kUsage));
  Options options{words[0]};
  for (size_t i = 1; i < words.size(); ++i) {
    if (words[i] == "--threads") {
      // at() throws if the option is the last word and has no value, and stoi throws on a word
      // that isn't a number; main reports both.
      options.threads = std::stoi(words.at(++i));
    } else if (words[i] == "--effort") {
      options.effort = std::stod(words.at(++i));
    } else if (words[i] == "--seed") {
      options.seed = std::stoi(words.at(++i));
    } else {
      options.names.push_back(resolve_name(words[i], courses));
    }
  }
  return options;
}

template <class Bytes>
Bytes read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

template <class Bytes>
void write_file(const fs::path& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary);
  // Flushing before the test brings out errors that buffering would hide until the file closes,
  // when they could no longer be reported.
  if (!file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size()).flush()) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

class Workshop {
 public:
  Workshop(Options options, std::vector<Course> courses)
      : options_(std::move(options)), courses_(std::move(courses)) {}

  // The order matters: the filters are on disk before the workers start, because each course loads
  // them from there. A run that leaves out slot 0 uses the file from an earlier run.
  void run() {
    if (retrains(kFiltersName)) {
      write_file(path_of(kFiltersName), train_filters(filter_courses(), fonts_, options_.effort));
    }
    if (retrains(kTemplatesName)) write_file(path_of(kTemplatesName), make_glyph_templates(fonts_));

    std::atomic<size_t> next = 0;
    std::vector<std::future<void>> workers;
    for (int i = 0; i < options_.threads; ++i) {
      workers.push_back(std::async(std::launch::async, [&] {
        // The atomic counter hands each course to one worker, and a worker that finishes early
        // takes the next, so long courses don't hold up the rest.
        for (size_t at; (at = next++) < courses_.size();) {
          if (options_.wants(courses_[at].name)) train_and_measure(courses_[at]);
        }
      }));
    }
    // get() rethrows what a worker threw. The other futures still wait for their workers when the
    // vector is destroyed, so `next` and this object outlive every thread.
    for (std::future<void>& worker : workers) worker.get();
  }

 private:
  // With effort 0 nothing is retrained, but wanted courses are still loaded and measured.
  bool retrains(std::string_view name) const { return options_.effort > 0 && options_.wants(name); }

  fs::path path_of(std::string_view name) const {
    return options_.folder / (std::string(name) + ".bin");
  }

  eqpx::char_network_type load(std::string_view name) const {
    eqpx::char_network_type network;
    // Goes through the engine's own loader, so a blob that it rejects stops the run here.
    if (failed(eqpx::load_char_network(read_file<Blob>(path_of(name)), false, network))) {
      throw std::runtime_error("cannot load " + path_of(name).string());
    }
    return network;
  }

  // Those that ask most of the filters.
  std::vector<const Course*> filter_courses() const {
    namespace slot = eqpx::char_slot;
    // The list depends on the courses alone, not on the slots asked for, so filters trained by
    // themselves see the same courses as in a full run.
    std::vector<const Course*> chosen;
    for (const Course& course : courses_) {
      for (int wanted : {slot::kGeneric, slot::kLatinGeneric, slot::kLatinDiacritic, slot::kMrz,
                         slot::kOcrbDetector}) {
        if (course.slot == wanted) chosen.push_back(&course);
      }
    }
    return chosen;
  }

  void train_and_measure(const Course& course) {
    std::array<eqpx::char_network_type, 2> networks = {load(kFiltersName)};
    if (retrains(course.name)) {
      write_file(path_of(course.name),
                 train_classifier(course, networks[0], fonts_, options_.effort));
    }
    // Read back from disk even when just trained, so the accuracy is that of the rounded weights
    // in the file and not of the floats in training. The fonts are the held-out set.
    networks[1] = load(course.name);
    const std::string row = measure_accuracy(course, networks, held_out_);

    // The page is read, changed and written back as a whole, so two workers at once could lose a
    // row. Training and measuring stay outside the lock and run in parallel.
    const std::lock_guard lock(page_mutex_);
    const fs::path page = options_.folder / "README.md";
    write_file(page, with_row(read_file<std::string>(page), row));
    std::cout << row << std::endl;
  }

  const Options options_;
  const std::vector<Course> courses_;
  const FontLibrary fonts_{FontSet::kTraining};
  const FontLibrary held_out_{FontSet::kHeldOut};
  std::mutex page_mutex_;
};

}  // namespace
}  // namespace train

int main(int argc, char** argv) try {
  train::steady_arithmetic(argv);
  // Turns off OpenCV's own threads; the parallel work comes from the workers, one course each.
  cv::setNumThreads(0);
  // Otherwise every batch's matrices go back to the system, which costs a third of the time.
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  // Up to 64 MiB of free memory at the top of the heap is kept for the next batch.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  std::vector<train::Course> courses = train::all_courses();
  train::Options options = train::parse_options({argv + 1, argv + argc}, courses);
  // The seed goes in before the courses are moved into the workshop, which holds them as const.
  for (train::Course& course : courses) course.seed = options.seed;
  train::Workshop(std::move(options), std::move(courses)).run();
  return 0;
} catch (const std::exception& error) {
  std::cerr << error.what() << '\n';
  return 1;
}
