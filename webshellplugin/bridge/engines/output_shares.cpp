#include "webshellplugin/bridge/engines/output_shares.h"

#include <unistd.h>

#include <algorithm>

#include "webshellplugin/platform/app_paths.h"
#include "webshellplugin/platform/platform.h"

namespace webshell::bridge {

namespace {

bool lists(const std::vector<std::uint64_t>& runs, std::uint64_t run) {
  return std::ranges::find(runs, run) != runs.end();
}

}  // namespace

OutputShares::Entry::Entry(Entry&& other) noexcept
    : shares_(std::exchange(other.shares_, nullptr)),
      presence_(std::move(other.presence_)),
      run_(other.run_),
      share_(std::move(other.share_)),
      outputName_(std::move(other.outputName_)),
      refused_(std::move(other.refused_)),
      returned_(other.returned_) {}

OutputShares::Entry::~Entry() {
  if (!shares_) return;
  const Presence::Visit visit(presence_);
  if (!visit) return;
  if (!returned_) returned(false);
  if (share_) shares_->letGo(*share_);
  for (const Share& share : refused_) shares_->letGo(share);
}

void OutputShares::Entry::returned(bool accepted) {
  if (!shares_ || std::exchange(returned_, true)) return;
  OutputShares& shares = *shares_;
  std::lock_guard lock(shares.mutex_);
  Run& run = shares.runs_.at(run_);
  if (!accepted) {
    refused_ = run.shares;
    for (const Share& share : refused_) ++share.second->uses;
    (void)shares.end(run_, false, nullptr);
  } else if (run.heard) {
    // Its result named its output while the start was inside the kit.
    (void)shares.end(run_, *run.heard, run.heardOutput);
  } else if (!shares.owed_.empty()) {
    const bool succeeded = shares.owed_.front();
    shares.owed_.pop_front();
    (void)shares.end(run_, succeeded, nullptr);
  } else {
    run.state = State::Accepted;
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

OutputShares::OutputShares(Services& services, WritesFile writesFile, GiveName giveName)
    : services_(services), writesFile_(std::move(writesFile)), giveName_(std::move(giveName)) {}

OutputShares::~OutputShares() {
  std::lock_guard lock(mutex_);
  for (auto& [id, run] : runs_) run.state = State::Ended;
  accepted_.clear();
  for (const std::shared_ptr<File>& file : std::vector(files_)) {
    if (Turn* const turn = grantedTurn(*file)) turn->hold.release();
  }
  files_.clear();
  for (const std::shared_ptr<Output>& output : outputs_) output->file.discard();
  outputs_.clear();
  for (const std::string& name : removed_) ::unlink(name.c_str());
}

bool OutputShares::underWay() const {
  std::lock_guard lock(mutex_);
  return !accepted_.empty();
}

std::optional<std::string> OutputShares::pagePath() const {
  std::lock_guard lock(mutex_);
  return pagePath_;
}

// The start's own name is drawn now, for the page's file named now; the kit is given it as the
// start goes to the kit.
void OutputShares::ask(StartWork work, BlockFailure failed) {
  const bool toFile = writesFile_();
  std::optional<Share> share;
  std::shared_ptr<File> asked;
  std::shared_ptr<Turn> askedTurn;
  WaitingStart start{0, std::move(work), std::move(failed)};
  {
    std::lock_guard lock(mutex_);
    // Drawn before the run is entered, so that a name that cannot be drawn leaves no run.
    const std::shared_ptr<File> file = pagePath_ ? fileFor(*pagePath_) : nullptr;
    const std::shared_ptr<Output> output = file ? newOutput(file) : nullptr;
    const std::uint64_t id = start.run = nextRun_++;
    Run& run = runs_[id];
    run.state = State::Inside;
    if (output) {
      output->runs.push_back(id);
      run.own = output;
      run.outputs.push_back(output);
    }
    if (output && toFile) {
      Turn* const held = grantedTurn(*file);
      std::shared_ptr<Turn> turn = held ? file->turns.front() : lastTurnAlone(*file);
      if (!turn) {
        turn = askedTurn = file->turns.emplace_back(std::make_shared<Turn>());
        asked = file;
      }
      ++turn->uses;
      attach(id, Share{file, turn});
      if (held) {
        share = Share{file, turn};
      } else {
        run.state = State::Waiting;
        turn->starts.push_back(std::move(start));
      }
    }
  }
  if (asked) return askFor(asked, askedTurn);
  // A start waiting for its turn goes once it comes.
  if (start.work) dispatch(std::move(start), std::move(share));
}

// The entry is made before the block is handed on, so that a block dropped unrun ends its run
// as refused and lets its file go.
void OutputShares::dispatch(WaitingStart start, std::optional<Share> share) {
  std::string name;
  {
    std::lock_guard lock(mutex_);
    const Run& run = runs_.at(start.run);
    if (run.own) name = run.own->file.path();
  }
  auto entry = std::make_shared<Entry>(Entry(this, start.run, std::move(share), std::move(name)));
  tvxHelperMethods::runInBackground(
      services_,
      [entry, work = std::move(start.work)](Presence::Visit& visit) {
        work(std::move(*entry), visit);
      },
      std::move(start.failed));
}

// The starts that waited for one turn go to the kit one after another, in the order they were
// sent, in one background block: none of them gives the kit its name while another start of the
// turn is taking its own. What one of them throws is answered as its block's failure would be,
// and the next goes on.
void OutputShares::dispatchInOrder(std::vector<WaitingStart> starts, const Share& share) {
  struct Queued {
    std::shared_ptr<Entry> entry;
    StartWork work;
    BlockFailure failed;
  };
  auto queued = std::make_shared<std::vector<Queued>>();
  for (WaitingStart& start : starts) {
    std::string name;
    {
      std::lock_guard lock(mutex_);
      const Run& run = runs_.at(start.run);
      if (run.own) name = run.own->file.path();
    }
    queued->push_back({std::make_shared<Entry>(Entry(this, start.run, share, std::move(name))),
                       std::move(start.work), std::move(start.failed)});
  }
  tvxHelperMethods::runInBackground(services_, [queued](Presence::Visit& visit) {
    for (Queued& next : *queued) {
      // The services went while a start was inside the kit: the others touch nothing.
      if (!visit) return;
      try {
        next.work(std::move(*next.entry), visit);
      } catch (...) {
        if (next.failed) next.failed(textOfExceptionInFlight());
      }
    }
  });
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

// The successes heard while the turn waited are moved in first, in the order heard; the starts
// that waited go to the kit, each as a block of its own.
void OutputShares::grant(const std::shared_ptr<File>& file, const std::shared_ptr<Turn>& turn,
                         platform::PathHold hold) {
  std::vector<WaitingStart> starts;
  {
    std::lock_guard lock(mutex_);
    turn->hold = std::move(hold);
    turn->granted = true;
    for (const Move& move : std::exchange(turn->moves, {})) moveInOrder(*turn, move);
    starts.swap(turn->starts);
    for (const WaitingStart& start : starts) runs_.at(start.run).state = State::Inside;
    dropEndedOutputs();
  }
  if (!starts.empty()) dispatchInOrder(std::move(starts), Share{file, turn});
  std::lock_guard lock(mutex_);
  finishIfDone(file, turn);
}

int OutputShares::specify(const std::string& pagePath) { return rename(pagePath); }

void OutputShares::changed() { rename(pagePath()); }

int OutputShares::rename(const std::optional<std::string>& pagePath) {
  if (!pagePath) return 0;
  std::shared_ptr<Output> output;
  {
    std::lock_guard lock(mutex_);
    output = newOutput(fileFor(*pagePath));
  }
  const int code = giveName_(output->file.path());
  const bool toFile = writesFile_();
  std::shared_ptr<File> file;
  std::shared_ptr<Turn> asked;
  {
    std::lock_guard lock(mutex_);
    if (code == 0) {
      pagePath_ = *pagePath;
      file = output->page;
      for (auto& [id, run] : runs_) {
        if (run.state == State::Ended) continue;
        run.outputs.push_back(output);
        output->runs.push_back(id);
        // A run that holds the file, or waits for it, takes no second place.
        if (!toFile || std::ranges::any_of(
                           run.shares, [&](const Share& share) { return share.first == file; })) {
          continue;
        }
        attach(id, Share{file, joiningTurn(*file, asked)});
      }
    }
    dropEndedOutputs();
    if (file && file->turns.empty()) std::erase(files_, file);
  }
  if (asked) askFor(file, asked);
  return code;
}

std::shared_ptr<OutputShares::Turn> OutputShares::joiningTurn(File& file,
                                                              std::shared_ptr<Turn>& asked) {
  if (asked) return asked;
  if (grantedTurn(file) && platform::writersWaitingFor(file.path) == 0) return file.turns.front();
  if (std::shared_ptr<Turn> last = lastTurnAlone(file)) return last;
  return asked = file.turns.emplace_back(std::make_shared<Turn>());
}

// A result settles the run of the private name its image names, or else the run accepted first;
// one that comes while the starts are still inside the kit settles the first of them to return
// accepted.
OutputShares::Uses OutputShares::settle(bool succeeded, kit::tvxQAFImage* outputImage) {
  std::lock_guard lock(mutex_);
  const std::shared_ptr<Output> named = namedOutput(outputImage);
  const std::optional<std::uint64_t> run = settledRun(named);
  // Nothing the page receives names a private file: the output image names the page's file.
  struct PointAtPage {
    kit::tvxQAFImage* image;
    std::optional<std::string> page;
    ~PointAtPage() {
      if (image && page) (void)image->specifyFilePath(*page);
    }
  } pointAtPage{outputImage, std::nullopt};
  if (outputImage && platform::leadsIntoPrivateFolder(outputImage->getFilePath().value_or(""),
                                                      services_.platform().paths().temporary())) {
    pointAtPage.page = named ? std::optional(named->page->path) : pagePath_;
  }
  if (!run) {
    const bool inside = std::ranges::any_of(
        runs_, [](const auto& entry) { return entry.second.state == State::Inside; });
    // A result with no run of the service's under way (one it did not start) settles nothing.
    if (inside) owed_.push_back(succeeded);
    dropEndedOutputs();
    return Uses(*this, {});
  }
  Run& settled = runs_.at(*run);
  if (settled.state == State::Inside) {
    settled.heard = succeeded;
    settled.heardOutput = named;
    return Uses(*this, {});
  }
  if (!named && pointAtPage.page && settled.own) pointAtPage.page = settled.own->page->path;
  std::vector<Share> held = settled.shares;
  for (const Share& share : held) ++share.second->uses;
  const bool lost = end(*run, succeeded, named);
  return Uses(*this, std::move(held), lost);
}

std::shared_ptr<OutputShares::Output> OutputShares::namedOutput(
    const kit::tvxQAFImage* image) const {
  const std::optional<std::string> path = image ? image->getFilePath() : std::nullopt;
  if (!path) return nullptr;
  // By the name handed to the kit, which stays the run's once its file has been moved in.
  const auto found = std::ranges::find_if(outputs_, [&](const std::shared_ptr<Output>& output) {
    return !output->name.empty() && output->name == *path;
  });
  return found == outputs_.end() ? nullptr : *found;
}

// Of the runs that may have written the named output, the first one accepted; else the run
// accepted first, since the kit may have been handed another start's name as it took its own.
// A result that comes while no accepted run is left names the run, still inside the kit, whose
// start is to settle it.
std::optional<std::uint64_t> OutputShares::settledRun(const std::shared_ptr<Output>& named) const {
  if (named) {
    for (const std::uint64_t run : accepted_) {
      if (lists(named->runs, run)) return run;
    }
  }
  if (!accepted_.empty()) return accepted_.front();
  if (named) {
    for (const std::uint64_t run : named->runs) {
      const auto found = runs_.find(run);
      if (found != runs_.end() && found->second.state == State::Inside && !found->second.heard)
        return run;
    }
  }
  return std::nullopt;
}

// A success moves the output written at the name its result named, or else at its start's own
// name; a failure deletes its start's own name. The output image names the page's file.
bool OutputShares::end(std::uint64_t id, bool succeeded, const std::shared_ptr<Output>& named) {
  Run& run = runs_.at(id);
  bool lost = false;
  run.state = State::Ended;
  std::erase(accepted_, id);
  const std::shared_ptr<Output> own = run.own;
  if (succeeded) {
    // The kit writes at the name it holds as it writes: the latest that the run may write.
    std::shared_ptr<Output> written = named && named->file.written() ? named : nullptr;
    for (auto output = run.outputs.rbegin(); !written && output != run.outputs.rend(); ++output) {
      if ((*output)->file.written()) written = *output;
    }
    if (written) lost = !moveIn(id, written);
  } else if (own && own->runs.size() == 1) {
    removeName(*own);
  }
  const std::vector<Share> shares = run.shares;
  if (shares.empty()) runs_.erase(id);
  for (const Share& share : shares) finishIfDone(share.first, share.second);
  dropEndedOutputs();
  return lost;
}

bool OutputShares::moveIn(std::uint64_t run, const std::shared_ptr<Output>& output) {
  const std::vector<Share>& shares = runs_.at(run).shares;
  const auto share = std::ranges::find_if(
      shares, [&](const Share& held) { return held.first->key == output->page->key; });
  // A run that holds no turn of the file wrote no file there as the settings stood.
  if (share == shares.end()) {
    output->file.discard();
    return true;
  }
  Turn& turn = *share->second;
  const Move move{output,
                  static_cast<std::size_t>(std::ranges::find(turn.runs, run) - turn.runs.begin())};
  if (!turn.granted) {
    turn.moves.push_back(move);
    return true;
  }
  return moveInOrder(turn, move);
}

bool OutputShares::moveInOrder(Turn& turn, const Move& move) {
  if (turn.movedPlace && *turn.movedPlace > move.place) return true;
  if (!move.output->file.moveIn()) return false;
  turn.movedPlace = move.place;
  return true;
}

std::shared_ptr<OutputShares::File> OutputShares::fileFor(const std::string& path) {
  const std::string key = platform::canonicalPath(path);
  const auto listed = std::ranges::find(
      files_, key, [](const auto& file) -> const std::string& { return file->key; });
  if (listed != files_.end()) return *listed;
  auto file = std::make_shared<File>();
  file->key = key;
  file->path = path;
  return files_.emplace_back(std::move(file));
}

std::shared_ptr<OutputShares::Output> OutputShares::newOutput(const std::shared_ptr<File>& file) {
  platform::PrivateFile drawn(services_.writersFolder(), file->path);
  auto output = std::make_shared<Output>();
  output->file = std::move(drawn);
  output->name = output->file.path();
  output->page = file;
  return outputs_.emplace_back(std::move(output));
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

void OutputShares::attach(std::uint64_t run, const Share& share) {
  runs_.at(run).shares.push_back(share);
  share.second->runs.push_back(run);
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
  if (!turn->granted || !turn->starts.empty() || turn->uses > 0) return;
  if (std::ranges::any_of(turn->runs,
                          [&](std::uint64_t run) { return runs_.at(run).state != State::Ended; }))
    return;
  release(file, turn);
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
  dropEndedOutputs();
}

// A name goes once every run that may write it has ended, and no turn waits to move it in. Every
// start that may write a file is given a name of its own, so the kit writes at no name that no
// run under way may write.
void OutputShares::dropEndedOutputs() {
  std::erase_if(outputs_, [&](const std::shared_ptr<Output>& output) {
    const bool writable = std::ranges::any_of(output->runs, [&](std::uint64_t run) {
      const auto found = runs_.find(run);
      return found != runs_.end() && found->second.state != State::Ended;
    });
    if (writable) return false;
    for (const std::shared_ptr<File>& file : files_) {
      for (const std::shared_ptr<Turn>& turn : file->turns) {
        if (std::ranges::any_of(turn->moves,
                                [&](const Move& move) { return move.output == output; }))
          return false;
      }
    }
    removeName(*output);
    return true;
  });
  const bool runUnderWay = std::ranges::any_of(
      runs_, [](const auto& entry) { return entry.second.state != State::Ended; });
  if (runUnderWay) return;
  for (const std::string& name : removed_) ::unlink(name.c_str());
  removed_.clear();
}

void OutputShares::removeName(Output& output) {
  if (!output.name.empty()) removed_.push_back(output.name);
  output.file.discard();
}

}  // namespace webshell::bridge
