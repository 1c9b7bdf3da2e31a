#include "webshellplugin/bridge/engines/output_shares.h"

#include <unistd.h>

#include <algorithm>

#include "webshellplugin/bridge/helper_methods.h"

namespace webshell::bridge {

namespace {

void runAll(const std::vector<std::function<void()>>& work) {
  for (const std::function<void()>& step : work) step();
}

}  // namespace

// The way into the kit: held from a start's name through its call, and over a change's name.
struct OutputShares::Entry::Door {
  std::mutex kit;
};

OutputShares::Entry::Entry(OutputShares& shares, std::uint64_t run)
    : shares_(&shares), door_(shares.door_), presence_(shares.services_.presence()), run_(run) {}

OutputShares::Entry::Entry(Entry&& other) noexcept
    : shares_(std::exchange(other.shares_, nullptr)),
      door_(std::move(other.door_)),
      presence_(std::move(other.presence_)),
      run_(other.run_),
      returned_(other.returned_) {}

OutputShares::Entry::~Entry() {
  if (!shares_ || returned_) return;
  const Presence::Visit visit(presence_);
  if (visit) {
    returned(false)();
  } else {
    forget();
  }
}

void OutputShares::Entry::forget() { shares_ = nullptr; }

// The start's own name, for the file named as it was sent; a start sent while no file was named
// takes the latest change's, where it has its place.
std::unique_lock<std::mutex> OutputShares::Entry::entering() {
  if (!shares_) return {};
  OutputShares& shares = *shares_;
  std::unique_lock entered(door_->kit);
  std::string name;
  {
    std::lock_guard lock(shares.mutex_);
    const auto found = shares.runs_.find(run_);
    if (found == shares.runs_.end()) return entered;
    Run& run = found->second;
    run.state = State::Inside;
    if (run.own) {
      name = run.own->name;
    } else if (shares.namedLast_ && shares.namedLast_->page == shares.pagePath_) {
      name = shares.namedLast_->name;
    }
  }
  if (!name.empty()) (void)shares.giveName_(name);
  return entered;
}

// A result owed to the start while it was inside is its result once it is accepted, and none of
// the services' runs' once it is refused.
std::function<void()> OutputShares::Entry::returned(bool accepted) {
  if (!shares_ || std::exchange(returned_, true)) return [] {};
  OutputShares& shares = *shares_;
  Work after;
  {
    std::lock_guard lock(shares.mutex_);
    const auto found = shares.runs_.find(run_);
    if (found != shares.runs_.end()) {
      Run& run = found->second;
      std::optional<Result> heard = std::exchange(run.heard, std::nullopt);
      if (!accepted) {
        shares.drop(run_, after);
        if (heard) shares.stray(std::move(*heard), after);
      } else if (heard) {
        shares.conclude(run_, std::move(*heard), after);
      } else {
        run.state = State::Accepted;
        shares.accepted_.push_back(run_);
      }
      shares.endToldRuns(after);
      shares.dropEndedOutputs();
    }
  }
  return [after = std::move(after)] { runAll(after); };
}

OutputShares::OutputShares(Services& services, GiveName giveName)
    : services_(services), giveName_(std::move(giveName)), door_(std::make_shared<Entry::Door>()) {}

OutputShares::~OutputShares() { close(); }

// A result whose move waits is answered as failed, as the page's file never gets it; so is one
// heard for a start still inside the kit.
void OutputShares::close() {
  Work after;
  {
    std::lock_guard lock(mutex_);
    for (const std::shared_ptr<Move>& move : moves_) {
      if (move->output) move->output->file.discard();
      after.push_back([deliver = move->deliver] { deliver(true); });
    }
    moves_.clear();
    for (auto& [id, run] : runs_) {
      if (run.heard) after.push_back([deliver = run.heard->deliver] { deliver(true); });
      after.push_back([places = std::move(run.places)]() mutable { places.clear(); });
    }
    runs_.clear();
    accepted_.clear();
    told_.clear();
    namedLast_ = nullptr;
    for (const std::shared_ptr<Output>& output : outputs_) {
      output->file.discard();
      if (!output->name.empty()) removed_.push_back(output->name);
    }
    outputs_.clear();
    for (const std::string& name : removed_) ::unlink(name.c_str());
    removed_.clear();
  }
  runAll(after);
}

bool OutputShares::underWay() const {
  std::lock_guard lock(mutex_);
  return !accepted_.empty();
}

std::optional<std::string> OutputShares::pagePath() const {
  std::lock_guard lock(mutex_);
  return pagePath_;
}

OutputShares::Entry OutputShares::start() {
  std::lock_guard lock(mutex_);
  // Drawn before the run is entered, so that a name that cannot be drawn leaves no run.
  std::optional<platform::PrivateFile> file;
  if (pagePath_) file.emplace(services_.writersFolder(), *pagePath_);
  const std::uint64_t id = nextRun_++;
  Run& run = runs_[id];
  if (file) {
    run.places.push_back(takePlace(*pagePath_));
    run.own = draw(*pagePath_, std::move(*file));
    run.own->owner = id;
  }
  return Entry(*this, id);
}

int OutputShares::specify(const std::string& pagePath) {
  // No change's name comes between a start's name and its call into the kit.
  const std::lock_guard entered(door_->kit);
  std::vector<std::uint64_t> taken;
  std::shared_ptr<Output> output;
  {
    std::lock_guard lock(mutex_);
    platform::PrivateFile file(services_.writersFolder(), pagePath);
    for (auto& [id, run] : runs_) {
      run.places.push_back(takePlace(pagePath));
      taken.push_back(run.places.back().id);
    }
    output = draw(pagePath, std::move(file));
  }
  // Every run under way holds its place in the file before the kit may write at the name.
  const int code = giveName_(output->name);
  Work after;
  {
    std::lock_guard lock(mutex_);
    if (code == 0) {
      pagePath_ = pagePath;
      namedLast_ = output;
    } else {
      for (auto& [id, run] : runs_) {
        const auto place = std::ranges::find_if(
            run.places, [&](const Place& held) { return std::ranges::count(taken, held.id) > 0; });
        if (place != run.places.end()) {
          after.push_back([passed = *place] {});
          run.places.erase(place);
        }
        std::erase(run.outputs, output);
      }
      output->writers.clear();
    }
    dropEndedOutputs();
  }
  runAll(after);
  return code;
}

void OutputShares::changed() {
  if (const std::optional<std::string> page = pagePath()) (void)specify(*page);
}

OutputShares::Place OutputShares::takePlace(const std::string& page) {
  return Place{
      nextPlace_++, page,
      std::make_shared<platform::PathPlace>(tvxHelperMethods::takePathPlace(services_, page))};
}

std::shared_ptr<OutputShares::Output> OutputShares::draw(const std::string& page,
                                                         platform::PrivateFile file) {
  auto output = std::make_shared<Output>();
  output->file = std::move(file);
  output->name = output->file.path();
  output->page = page;
  for (auto& [id, run] : runs_) {
    const auto place = std::ranges::find_if(run.places.rbegin(), run.places.rend(),
                                            [&](const Place& held) { return held.page == page; });
    if (place == run.places.rend()) continue;
    output->writers.emplace_back(id, place->id);
    run.outputs.push_back(output);
  }
  return outputs_.emplace_back(std::move(output));
}

std::shared_ptr<OutputShares::Output> OutputShares::namedOutput(
    const kit::tvxQAFImage* image) const {
  const std::optional<std::string> path = image ? image->getFilePath() : std::nullopt;
  if (!path) return nullptr;
  // By the name handed to the kit, which stays the output's once its file has been moved in.
  const auto found = std::ranges::find_if(outputs_, [&](const std::shared_ptr<Output>& output) {
    return !output->name.empty() && output->name == *path;
  });
  return found == outputs_.end() ? nullptr : *found;
}

bool OutputShares::namesStrayPrivateFile(const kit::tvxQAFImage* image) const {
  const std::optional<std::string> path = image ? image->getFilePath() : std::nullopt;
  return path && !namedOutput(image) &&
         platform::leadsIntoPrivateFolder(*path, services_.platform().paths().temporary());
}

// The accepted run whose start the named output was drawn for; else of the accepted runs that may
// have written it, the first.
std::optional<std::uint64_t> OutputShares::runOfName(const std::shared_ptr<Output>& named) const {
  if (named->owner && std::ranges::count(accepted_, *named->owner) > 0) return named->owner;
  for (const std::uint64_t run : accepted_) {
    if (std::ranges::any_of(named->writers,
                            [&](const auto& writer) { return writer.first == run; }))
      return run;
  }
  return std::nullopt;
}

// The one run under way. Of several, none: each may have written at its names, and a name that
// holds bytes tells only that a run began to write there, so a failure's partial output is never
// taken for another run's success.
std::optional<std::uint64_t> OutputShares::runOfUnnamed() const {
  if (accepted_.size() == 1) return accepted_.front();
  return std::nullopt;
}

// A start inside whose name the result names, or that may have written it; for a result that
// names no output, the start inside while no run is accepted.
std::optional<std::uint64_t> OutputShares::insideWriter(
    const std::shared_ptr<Output>& named) const {
  const auto insideUnheard = [&](std::uint64_t id) {
    const auto run = runs_.find(id);
    return run != runs_.end() && run->second.state == State::Inside && !run->second.heard;
  };
  if (named) {
    if (named->owner && insideUnheard(*named->owner)) return named->owner;
    const auto found = std::ranges::find_if(
        named->writers, [&](const auto& writer) { return insideUnheard(writer.first); });
    if (found != named->writers.end()) return found->first;
    return std::nullopt;
  }
  if (!accepted_.empty()) return std::nullopt;
  for (const auto& [id, run] : runs_) {
    if (insideUnheard(id)) return id;
  }
  return std::nullopt;
}

void OutputShares::settle(bool succeeded, std::shared_ptr<kit::tvxQAFImage> image,
                          Delivery deliver) {
  Result result{succeeded, std::move(image), nullptr, std::move(deliver)};
  Work after;
  {
    std::lock_guard lock(mutex_);
    result.named = namedOutput(result.image.get());
    // A private name of no run under way was written by no run of these services' now.
    const bool strayName = !result.named && namesStrayPrivateFile(result.image.get());
    std::optional<std::uint64_t> run;
    if (result.named) {
      // A name tells its run by itself, also while that run's start is still inside the kit.
      run = runOfName(result.named);
      if (!run) run = insideWriter(result.named);
    } else if (!strayName) {
      run = runOfUnnamed();
    }
    const std::optional<std::uint64_t> inside =
        run || strayName || result.named ? std::nullopt : insideWriter(nullptr);
    if (run) {
      conclude(*run, std::move(result), after);
    } else if (inside) {
      // Tells no run by itself while a start is inside: owed to that start, and told from its
      // block once its call has returned.
      runs_.at(*inside).heard = std::move(result);
    } else if (!result.named && !strayName && accepted_.size() > 1) {
      told_.push_back(Told{{accepted_.begin(), accepted_.end()}});
      after.push_back([deliver = std::move(result.deliver)] { deliver(false); });
    } else {
      stray(std::move(result), after);
    }
    endToldRuns(after);
    dropEndedOutputs();
  }
  runAll(after);
}

// A success moves the output written at the name its result named, else at its start's name,
// else at the latest change's name that the run may have written and that holds a file.
void OutputShares::conclude(std::uint64_t id, Result result, Work& after) {
  Run& run = runs_.at(id);
  const auto writtenByRun = [&](const std::shared_ptr<Output>& output) {
    return output && output->file.written() &&
           std::ranges::any_of(output->writers,
                               [&](const auto& writer) { return writer.first == id; });
  };
  std::shared_ptr<Output> output;
  if (result.succeeded) {
    if (writtenByRun(result.named)) {
      output = result.named;
    } else if (writtenByRun(run.own)) {
      output = run.own;
    } else {
      const auto latest = std::ranges::find_if(
          run.outputs.rbegin(), run.outputs.rend(),
          [&](const auto& named) { return !named->owner && writtenByRun(named); });
      if (latest != run.outputs.rend()) output = *latest;
    }
  }
  std::shared_ptr<platform::PathPlace> inTurn;
  if (output) {
    const auto writer =
        std::ranges::find_if(output->writers, [&](const auto& named) { return named.first == id; });
    const auto place = std::ranges::find_if(
        run.places, [&](const Place& held) { return held.id == writer->second; });
    if (place != run.places.end()) {
      inTurn = place->place;
      run.places.erase(place);
      // The success's file is the one written now: set aside, so that what the kit writes at the
      // name while the move waits for its turn, a later run's failure among it, is never moved.
      if (output->moves == 0) (void)output->file.setAside();
    }
  }
  // What the kit wrote at a private name that no output has goes with the names.
  bool lost = unmovable(result);
  if (inTurn) {
    lost = false;
  } else {
    output = nullptr;
    // Told in the turn of its start's place all the same, so that the page hears of its runs in
    // the order it sent them among the file's writers.
    if (!run.places.empty()) {
      inTurn = run.places.front().place;
      run.places.erase(run.places.begin());
    }
  }
  // Its other places pass with nothing moved.
  after.push_back([places = std::move(run.places)]() mutable { places.clear(); });
  if (inTurn) {
    auto move = std::make_shared<Move>(
        Move{output, std::move(result.image), std::move(result.deliver), lost});
    if (output) ++output->moves;
    moves_.push_back(move);
    after.push_back([this, inTurn, move] {
      inTurn->finish([this, move](platform::PathHold&) { completeMove(move); });
    });
  } else {
    after.push_back([lost, deliver = std::move(result.deliver)] { deliver(lost); });
  }
  std::erase(accepted_, id);
  runs_.erase(id);
}

void OutputShares::drop(std::uint64_t id, Work& after) {
  Run& run = runs_.at(id);
  after.push_back([places = std::move(run.places)]() mutable { places.clear(); });
  if (run.heard) stray(std::move(*run.heard), after);
  std::erase(accepted_, id);
  runs_.erase(id);
}

// Told results end the runs they may have been once there are as many of them as runs left
// that they may have been: one told result with one run left, or as many told results as the runs
// under way, each of which has then had its result. Told results that may have been no run left go.
void OutputShares::endToldRuns(Work& after) {
  for (bool ended = true; ended;) {
    ended = false;
    for (Told& told : told_) {
      // A run settled by a result of its own, whose move may still wait, is none of them.
      std::erase_if(told.mayBe,
                    [&](std::uint64_t run) { return std::ranges::count(accepted_, run) == 0; });
    }
    std::erase_if(told_, [](const Told& told) { return told.mayBe.empty(); });
    for (const Told& told : told_) {
      const std::set<std::uint64_t> runs(told.mayBe.begin(), told.mayBe.end());
      const auto within = [&](const Told& other) {
        return std::ranges::all_of(other.mayBe,
                                   [&](std::uint64_t run) { return runs.contains(run); });
      };
      if (static_cast<std::size_t>(std::ranges::count_if(told_, within)) < runs.size()) continue;
      // The told results that may have been only these runs were theirs, and go with them.
      std::erase_if(told_, within);
      for (const std::uint64_t run : runs) drop(run, after);
      ended = true;
      break;
    }
  }
}

// A success that names a private file with no output of the service's to move there wrote where
// no page's file can take it, and is no success for the page; a file in these services' folder
// goes with the names, one in another's stays theirs.
bool OutputShares::unmovable(const Result& result) {
  const std::optional<std::string> path = result.image ? result.image->getFilePath() : std::nullopt;
  if (!path || !platform::leadsIntoPrivateFolder(*path, services_.platform().paths().temporary()))
    return false;
  if (!namedOutput(result.image.get()) && services_.writersFolder().holds(*path))
    removed_.push_back(*path);
  return result.succeeded;
}

// Told with no private name: a lost success is told as a failed write, and a failure as it came.
void OutputShares::stray(Result result, Work& after) {
  const bool lost = unmovable(result);
  after.push_back([lost, deliver = std::move(result.deliver)] { deliver(lost); });
}

void OutputShares::completeMove(const std::shared_ptr<Move>& move) {
  {
    std::lock_guard lock(mutex_);
    // A move that is no longer listed was answered as the services went.
    if (std::erase(moves_, move) == 0) return;
  }
  if (!move->output) return move->deliver(move->lost);
  bool moved = false;
  try {
    moved = move->output->file.moveIn();
    // Nothing the page receives names a private file.
    if (moved && move->image && move->image->getFilePath())
      (void)move->image->specifyFilePath(move->output->page);
  } catch (...) {
    // A kit image that throws as it is pointed at the page's file is still in place there.
  }
  {
    std::lock_guard lock(mutex_);
    --move->output->moves;
    dropEndedOutputs();
  }
  move->deliver(!moved);
}

// A name goes once every run that may write it has ended, and no move of it waits; what the kit
// wrote there late goes once no run is under way, and nothing is kept of it after that.
void OutputShares::dropEndedOutputs() {
  std::erase_if(outputs_, [&](const std::shared_ptr<Output>& output) {
    if (output->moves > 0) return false;
    if (std::ranges::any_of(output->writers,
                            [&](const auto& writer) { return runs_.contains(writer.first); }))
      return false;
    if (!output->name.empty()) removed_.push_back(output->name);
    output->file.discard();
    if (output == namedLast_) namedLast_ = nullptr;
    return true;
  });
  if (!runs_.empty()) return;
  for (const std::string& name : removed_) ::unlink(name.c_str());
  removed_.clear();
  removed_.shrink_to_fit();
}

}  // namespace webshell::bridge
