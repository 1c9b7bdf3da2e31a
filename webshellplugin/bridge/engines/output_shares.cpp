#include "webshellplugin/bridge/engines/output_shares.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace webshell::bridge {

namespace {

// Whether a file or a link lies at `path`: what a processor's output leaves there.
bool liesAFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  return std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status);
}

bool lists(const std::vector<std::uint64_t>& runs, std::uint64_t run) {
  return std::ranges::find(runs, run) != runs.end();
}

}  // namespace

OutputShares::Entry::Entry(Entry&& other) noexcept
    : shares_(std::exchange(other.shares_, nullptr)),
      run_(other.run_),
      share_(std::move(other.share_)),
      refused_(std::move(other.refused_)),
      returned_(other.returned_) {}

OutputShares::Entry::~Entry() {
  if (!shares_) return;
  if (!returned_) returned(false);
  if (share_) shares_->letGo(*share_);
  for (const Share& share : refused_) shares_->letGo(share);
}

// Looks before the run's end, so that what its start left counts as possibly its own.
void OutputShares::Entry::returned(bool accepted) {
  if (!shares_ || std::exchange(returned_, true)) return;
  OutputShares& shares = *shares_;
  std::lock_guard lock(shares.mutex_);
  shares.look(accepted ? std::nullopt : std::optional(run_));
  if (!accepted) {
    refused_ = shares.runs_.at(run_).shares;
    for (const Share& share : refused_) ++share.second->uses;
    shares.end(run_, false);
  } else if (!shares.owed_.empty()) {
    const bool succeeded = shares.owed_.front();
    shares.owed_.pop_front();
    shares.end(run_, succeeded);
  } else {
    shares.runs_.at(run_).state = State::Accepted;
    shares.accepted_.push_back(run_);
  }
  // A result owed to starts that were all refused was none of the service's.
  if (std::ranges::none_of(shares.runs_,
                           [](const auto& entry) { return entry.second.state == State::Inside; })) {
    shares.owed_.clear();
  }
}

OutputShares::Uses::~Uses() {
  for (const Share& share : held_) shares_.letGo(share);
}

OutputShares::OutputShares(Services& services, NamedOutput namedOutput)
    : services_(services), namedOutput_(std::move(namedOutput)) {}

OutputShares::~OutputShares() {
  std::lock_guard lock(mutex_);
  for (auto& [id, run] : runs_) run.state = State::Ended;
  accepted_.clear();
  for (const std::shared_ptr<File>& file : std::vector(files_)) {
    if (Turn* const turn = grantedTurn(*file)) {
      settleTurn(*file, *turn);
      turn->hold.release();
    }
  }
  files_.clear();
}

bool OutputShares::underWay() const {
  std::lock_guard lock(mutex_);
  return !accepted_.empty();
}

void OutputShares::ask(StartWork work, BlockFailure failed, Presence::Visit& visit) {
  route(WaitingStart{std::move(work), std::move(failed)}, visit, nullptr);
}

// A start goes where the output's settings lead as it is made, since the kit takes its own from
// them as it is called; one that waited for its turn reads them again once the turn has come.
void OutputShares::route(WaitingStart start, Presence::Visit& visit,
                         std::shared_ptr<Turn> granted) {
  for (;;) {
    std::uint64_t seen = 0;
    {
      std::lock_guard lock(mutex_);
      seen = changes_;
    }
    const std::optional<std::string> output = namedOutput_();
    std::optional<Entry> entry;
    std::shared_ptr<File> file;
    std::shared_ptr<Turn> asked;
    {
      std::lock_guard lock(mutex_);
      // A change made as the settings were read found no run of this start to join.
      if (changes_ != seen) continue;
      if (output) file = fileFor(platform::canonicalPath(*output), *output);
      Turn* const held = file ? grantedTurn(*file) : nullptr;
      std::shared_ptr<Turn> turn = held   ? file->turns.front()
                                   : file ? lastTurnAlone(*file)
                                          : nullptr;
      if (file && !turn) {
        turn = file->turns.emplace_back(std::make_shared<Turn>());
        asked = turn;
      }
      // A start that waited and goes elsewhere lets go of the turn it waited for.
      if (turn != granted) {
        if (turn) ++turn->uses;
        if (granted) {
          --granted->uses;
          for (const std::shared_ptr<File>& listed : std::vector(files_)) {
            if (std::ranges::find(listed->turns, granted) != listed->turns.end())
              finishIfDone(listed, granted);
          }
        }
      }
      if (file && !held) {
        turn->starts.push_back(std::move(start));
      } else {
        const std::optional<Share> share = file ? std::optional(Share{file, turn}) : std::nullopt;
        if (share && !turn->open) {
          try {
            openTurn(*turn);
          } catch (...) {
            letGoLocked(*share);
            throw;
          }
        }
        try {
          look(std::nullopt, share ? share->first.get() : nullptr);
        } catch (...) {
          if (share) letGoLocked(*share);
          throw;
        }
        entry.emplace(Entry(this, enter(share), share));
      }
    }
    if (entry) return start.work(std::move(*entry), visit);
    if (asked) askFor(file, asked);
    return;
  }
}

// Waits as queued work while other writers hold or wait for the path, known there by the turn.
void OutputShares::askFor(const std::shared_ptr<File>& file, const std::shared_ptr<Turn>& turn) {
  platform::whenPathFree(
      file->path,
      [this, file, turn](platform::PathHold hold) { grant(file, turn, std::move(hold)); },
      // Called as a hold goes, perhaps one of ours let go under the lock.
      [this](platform::Block block) {
        tvxHelperMethods::runInBackground(services_, std::move(block));
      },
      &services_.platform(), turn.get());
  std::lock_guard lock(mutex_);
  turn->queued = true;
}

// The runs that joined the file while it waited for its turn take it now; those that have ended
// since need it no more. The starts that waited go to the kit, each as a block of its own.
void OutputShares::grant(const std::shared_ptr<File>& file, const std::shared_ptr<Turn>& turn,
                         platform::PathHold hold) {
  std::vector<WaitingStart> starts;
  {
    std::lock_guard lock(mutex_);
    turn->hold = std::move(hold);
    turn->granted = true;
    if (std::ranges::any_of(
            turn->runs, [&](std::uint64_t run) { return runs_.at(run).state != State::Ended; })) {
      openForJoiners(*turn);
    }
    starts.swap(turn->starts);
    finishIfDone(file, turn);
  }
  for (WaitingStart& start : starts) {
    BlockFailure failed = start.failed;
    tvxHelperMethods::runInBackground(
        services_,
        [this, start = std::move(start), turn](Presence::Visit& visit) mutable {
          route(std::move(start), visit, turn);
        },
        std::move(failed));
  }
}

// The change has been made and answered: it waits for no turn, and the file's writers asking
// after it wait for the runs.
void OutputShares::join() {
  const std::optional<std::string> output = namedOutput_();
  std::shared_ptr<File> file;
  std::shared_ptr<Turn> asked;
  {
    std::lock_guard lock(mutex_);
    ++changes_;
    if (!output) return;
    const std::string key = platform::canonicalPath(*output);
    std::vector<std::uint64_t> joining;
    for (const auto& [id, run] : runs_) {
      if (run.state == State::Ended) continue;
      // A run that holds the file, or waits for it, takes no second place.
      const bool shares = std::ranges::any_of(
          run.shares, [&](const Share& share) { return share.first->key == key; });
      if (!shares) joining.push_back(id);
    }
    if (joining.empty()) return;
    file = fileFor(key, *output);
    std::shared_ptr<Turn> turn;
    if (grantedTurn(*file) && platform::writersWaitingFor(file->path) == 0) {
      turn = file->turns.front();
    } else {
      turn = lastTurnAlone(*file);
    }
    if (!turn) {
      turn = file->turns.emplace_back(std::make_shared<Turn>());
      asked = turn;
    }
    if (turn->granted) openForJoiners(*turn);
    look();
    for (const std::uint64_t run : joining) attach(run, Share{file, turn});
    // What lies at the path goes aside, now that the joined runs may write there.
    look();
  }
  if (asked) askFor(file, asked);
}

// A result settles the run accepted first; one that comes while the starts are still inside the
// kit settles the first of them to return accepted.
OutputShares::Uses OutputShares::settle(bool succeeded) {
  std::lock_guard lock(mutex_);
  look(accepted_.empty() ? std::nullopt : std::optional(accepted_.front()));
  if (accepted_.empty()) {
    const bool inside = std::ranges::any_of(
        runs_, [](const auto& entry) { return entry.second.state == State::Inside; });
    // A result with no run of the service's under way (one it did not start) settles nothing.
    if (inside) owed_.push_back(succeeded);
    return Uses(*this, {});
  }
  const std::uint64_t run = accepted_.front();
  accepted_.pop_front();
  std::vector<Share> held = runs_.at(run).shares;
  for (const Share& share : held) ++share.second->uses;
  end(run, succeeded);
  return Uses(*this, std::move(held));
}

std::shared_ptr<OutputShares::File> OutputShares::fileFor(const std::string& key,
                                                          const std::string& path) {
  const auto listed = std::ranges::find(
      files_, key, [](const auto& file) -> const std::string& { return file->key; });
  if (listed != files_.end()) return *listed;
  auto file = std::make_shared<File>();
  file->key = key;
  file->path = path;
  return files_.emplace_back(std::move(file));
}

OutputShares::Turn* OutputShares::grantedTurn(const File& file) {
  return !file.turns.empty() && file.turns.front()->granted ? file.turns.front().get() : nullptr;
}

// Asked of the path's queue itself, which alone knows whether a writer asked behind the turn, also
// while the path is being handed to it.
std::shared_ptr<OutputShares::Turn> OutputShares::lastTurnAlone(const File& file) {
  if (file.turns.empty() || file.turns.back()->granted) return nullptr;
  const std::shared_ptr<Turn>& last = file.turns.back();
  // A turn not yet in the queue goes to its end as it is asked for.
  if (!last->queued || platform::lastWriterIs(file.path, last.get())) return last;
  return nullptr;
}

void OutputShares::openTurn(Turn& turn) {
  turn.hold.setAside();
  turn.oldStays = liesAFile(turn.hold.path());
  turn.open = true;
}

void OutputShares::openForJoiners(Turn& turn) {
  if (turn.open) return;
  try {
    openTurn(turn);
  } catch (...) {
    turn.oldStays = liesAFile(turn.hold.path());
    turn.open = true;
  }
}

std::uint64_t OutputShares::enter(const std::optional<Share>& share) {
  const std::uint64_t run = nextRun_++;
  runs_[run];
  if (share) attach(run, *share);
  return run;
}

void OutputShares::attach(std::uint64_t run, const Share& share) {
  runs_.at(run).shares.push_back(share);
  share.second->runs.push_back(run);
}

void OutputShares::look(std::optional<std::uint64_t> ending, const File* clearing) {
  for (const std::shared_ptr<File>& file : files_) {
    const Turn* const turn = grantedTurn(*file);
    if (!turn || !turn->open || turn->oldStays) continue;
    const bool lies = liesAFile(turn->hold.path());
    const bool lastLies = !file->outputs.empty() && file->outputs.back().lying;
    if (lastLies && !lies) {
      file->outputs.pop_back();  // removed by another than the kit
    } else if (lies && !lastLies) {
      file->outputs.push_back(Output{{}, true, mayHaveWritten(*file, ending)});
    }
  }
  narrowWriters();
  for (const std::shared_ptr<File>& file : files_) {
    if (file->outputs.empty() || !file->outputs.back().lying) continue;
    Output& output = file->outputs.back();
    const bool clears = file.get() == clearing;
    if (!clears && !mayWriteOver(*file, output, ending)) continue;
    try {
      output.file = platform::SetAsideFile(file->turns.front()->hold.path());
    } catch (...) {
      if (clears) throw;
      continue;  // it stays at the path, and counts as lying there
    }
    output.lying = !output.file.held();
  }
}

// Results carry no run, so a run that left one output may still come with another: only the run
// that alone may have left the output lying there can write over it without harm.
bool OutputShares::mayWriteOver(const File& file, const Output& output,
                                std::optional<std::uint64_t> ending) const {
  for (const std::shared_ptr<Turn>& turn : file.turns) {
    for (const std::uint64_t run : turn->runs) {
      if (run == ending || runs_.at(run).state == State::Ended) continue;
      if (output.writers.size() != 1 || output.writers.front() != run) return true;
    }
  }
  return false;
}

// While starts into the file are inside the kit, what appears there is theirs, or the output of
// the run whose result comes; at other times it may be the output of any run under way that holds
// or awaits the file, since the kit may write a run's output between its calls.
std::vector<std::uint64_t> OutputShares::mayHaveWritten(const File& file,
                                                        std::optional<std::uint64_t> ending) const {
  std::vector<std::uint64_t> open, inside;
  bool startInside = false;
  for (const std::shared_ptr<Turn>& turn : file.turns) {
    for (const std::uint64_t run : turn->runs) {
      const State state = runs_.at(run).state;
      if (state == State::Ended || lists(open, run)) continue;
      open.push_back(run);
      startInside |= state == State::Inside;
      if (state == State::Inside || run == ending) inside.push_back(run);
    }
  }
  return startInside ? inside : open;
}

void OutputShares::narrowWriters() {
  for (bool narrowed = true; narrowed;) {
    narrowed = false;
    for (const std::shared_ptr<File>& file : files_) {
      for (const Output& known : file->outputs) {
        if (known.writers.size() != 1) continue;
        const std::uint64_t writer = known.writers.front();
        for (const std::shared_ptr<File>& other : files_) {
          for (Output& output : other->outputs) {
            if (&output == &known || output.writers.size() < 2) continue;
            narrowed |= std::erase(output.writers, writer) > 0;
          }
        }
      }
    }
  }
}

void OutputShares::end(std::uint64_t run, bool succeeded) {
  Run& ended = runs_.at(run);
  ended.state = State::Ended;
  ended.succeeded = succeeded;
  std::erase(accepted_, run);
  const std::vector<Share> shares = ended.shares;
  if (shares.empty()) runs_.erase(run);
  for (const Share& share : shares) finishIfDone(share.first, share.second);
}

bool OutputShares::keepsFile(const Output& output) const {
  return std::ranges::any_of(output.writers, [&](std::uint64_t writer) {
    const Run& run = runs_.at(writer);
    return run.state != State::Ended || run.succeeded;
  });
}

void OutputShares::letGo(const Share& share) {
  std::lock_guard lock(mutex_);
  letGoLocked(share);
}

void OutputShares::letGoLocked(const Share& share) {
  --share.second->uses;
  finishIfDone(share.first, share.second);
}

void OutputShares::finishIfDone(const std::shared_ptr<File>& file,
                                const std::shared_ptr<Turn>& turn) {
  if (!turn->granted || !turn->starts.empty()) return;
  if (std::ranges::any_of(turn->runs,
                          [&](std::uint64_t run) { return runs_.at(run).state != State::Ended; }))
    return;
  settleTurn(*file, *turn);
  if (turn->uses == 0) release(file, turn);
}

// The latest output that a success, or a run still to come to the file, may have left goes to
// the path; the others go. Without one the file from before the turn comes back. A start into
// the file that comes before the turn is let go opens it again.
void OutputShares::settleTurn(File& file, Turn& turn) {
  if (!turn.open) return;
  // What a run still to come to the file wrote there since the last look counts too.
  look();
  const auto kept = std::ranges::find_if(file.outputs.rbegin(), file.outputs.rend(),
                                         [&](const Output& output) { return keepsFile(output); });
  for (auto output = file.outputs.rbegin(); output != file.outputs.rend(); ++output) {
    if (output != kept && !output->lying) output->file.drop();
  }
  if (kept != file.outputs.rend()) {
    if (!kept->lying) kept->file.restore();
    turn.hold.keepNewFile();
  } else {
    // With no file from before to come back in its place, an output left lying goes.
    if (!file.outputs.empty() && file.outputs.back().lying) {
      try {
        platform::SetAsideFile(turn.hold.path()).drop();
      } catch (...) {
        // It stays; the file from before, when there was one, comes back over it.
      }
    }
    turn.hold.restoreOldFile();
  }
  file.outputs.clear();
  turn.open = turn.oldStays = false;
}

void OutputShares::release(const std::shared_ptr<File>& file, const std::shared_ptr<Turn>& turn) {
  // Let go under the lock, so that a start never finds the path held with nothing to join.
  turn->hold.release();
  file->turns.remove(turn);
  for (const std::uint64_t id : turn->runs) {
    const auto run = runs_.find(id);
    if (run == runs_.end()) continue;
    std::erase_if(run->second.shares, [&](const Share& share) { return share.second == turn; });
    if (run->second.state == State::Ended && run->second.shares.empty()) runs_.erase(run);
  }
  turn->runs.clear();
  if (file->turns.empty()) std::erase(files_, file);
}

}  // namespace webshell::bridge
