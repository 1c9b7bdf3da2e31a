#include "webshellplugin/bridge/engines/output_shares.h"

#include <unistd.h>

#include <algorithm>

#include "webshellplugin/bridge/helper_methods.h"

namespace webshell::bridge {

namespace {

// The first letter of every private name the ledger draws, by which a name tells it drew it.
constexpr char kRunNameKind = 'r';
// How many starts the kit accepts after a result that cannot be told apart before the ledger takes
// it for the earliest run that it may have been.
constexpr int kStartsBeforeAGuess = 2;

void runAll(const std::vector<std::function<void()>>& work) {
  for (const std::function<void()>& step : work) step();
}

}  // namespace

OutputShares::Entry::Entry(OutputShares& shares, std::uint64_t run)
    : shares_(&shares), presence_(shares.services_.presence()), run_(run) {}

OutputShares::Entry::Entry(Entry&& other) noexcept
    : shares_(std::exchange(other.shares_, nullptr)),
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
// takes the latest change's, where it has its place. The runs inside the kit as the name is handed
// may read it too, where they hold a place in its file.
std::optional<std::string> OutputShares::Entry::entering() {
  if (!shares_) return std::nullopt;
  OutputShares& shares = *shares_;
  std::lock_guard lock(shares.mutex_);
  const auto found = shares.runs_.find(run_);
  if (found == shares.runs_.end()) return std::nullopt;
  Run& run = found->second;
  run.state = State::Inside;
  std::shared_ptr<Output> handed = run.own;
  if (!handed && shares.namedLast_ && shares.namedLast_->page == shares.pagePath_)
    handed = shares.namedLast_;
  if (!handed || handed->name.empty()) return std::nullopt;
  for (auto& [id, other] : shares.runs_) {
    if (other.state != State::Inside || id == run_) continue;
    shares.addWriter(id, other, handed);
    if (std::ranges::count(handed->readers, id) == 0) handed->readers.push_back(id);
  }
  return handed->name;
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
        // Named, it goes to a run that may have read the name; else it was none of these runs'.
        const std::optional<std::uint64_t> reader =
            heard && heard->named ? shares.runOfName(heard->named) : std::nullopt;
        if (reader) {
          shares.conclude(*reader, std::move(*heard), true, after);
        } else if (heard && !heard->named) {
          shares.settleUnnamed(std::move(*heard), after);
        } else if (heard) {
          shares.stray(std::move(*heard), after);
        }
      } else if (heard) {
        shares.conclude(run_, std::move(*heard), true, after);
      } else {
        // The runs that told results may have been, accepted before it, can be told apart no
        // better by waiting while starts go on: each told result ends the earliest of its own.
        shares.startAccepted(after);
        // The counting may have ended this very run, whose start was among the runs a told
        // result may have been: it is then settled, and accepted by no one.
        if (const auto still = shares.runs_.find(run_); still != shares.runs_.end()) {
          still->second.state = State::Accepted;
          shares.accepted_.push_back(run_);
        }
      }
      shares.endToldRuns(after);
      shares.dropEndedOutputs();
    }
  }
  return [after = std::move(after)] { runAll(after); };
}

OutputShares::OutputShares(Services& services, GiveName giveName)
    : services_(services), giveName_(std::move(giveName)) {}

OutputShares::~OutputShares() { close(); }

// A result whose move waits is answered as failed, as the page's file never gets it; so is one
// heard for a start still inside the kit.
void OutputShares::close() {
  Work after;
  {
    std::lock_guard lock(mutex_);
    for (const std::shared_ptr<Move>& move : moves_) {
      move->file.discard();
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
    guessed_.clear();
    namedLast_ = nullptr;
    for (const std::shared_ptr<Output>& output : outputs_) {
      output->file.discard();
      if (!output->name.empty()) ::unlink(output->name.c_str());
    }
    outputs_.clear();
    for (const Gone& name : gone_) ::unlink(name.name.c_str());
    gone_.clear();
  }
  runAll(after);
}

bool OutputShares::underWay() const {
  std::lock_guard lock(mutex_);
  return !accepted_.empty();
}

std::size_t OutputShares::kept() const {
  std::lock_guard lock(mutex_);
  return runs_.size() + outputs_.size() + moves_.size() + gone_.size() + told_.size() +
         guessed_.size();
}

std::optional<std::string> OutputShares::pagePath() const {
  std::lock_guard lock(mutex_);
  return pagePath_;
}

std::optional<OutputShares::Entry> OutputShares::start(bool fileOutput) {
  std::lock_guard lock(mutex_);
  // Drawn before the run is entered, so that a name that cannot be drawn leaves no run.
  std::optional<platform::PrivateFile> file;
  if (pagePath_) file.emplace(services_.writersFolder(), *pagePath_, kRunNameKind);
  // A file output into the page's file needs a name of its own: the kit is never handed none.
  if (file && file->path().empty() && fileOutput) return std::nullopt;
  const std::uint64_t id = nextRun_++;
  Run& run = runs_[id];
  run.fileOutput = fileOutput;
  if (file && !file->path().empty()) {
    run.places.push_back(takePlace(*pagePath_));
    run.own = draw(*pagePath_, std::move(*file));
    run.own->owner = id;
  }
  return Entry(*this, id);
}

int OutputShares::specify(const std::string& pagePath, bool fileOutput) {
  std::vector<std::uint64_t> taken;
  std::shared_ptr<Output> output;
  {
    std::lock_guard lock(mutex_);
    platform::PrivateFile file(services_.writersFolder(), pagePath, kRunNameKind);
    for (auto& [id, run] : runs_) run.fileOutput = fileOutput;
    if (file.path().empty()) {
      // No private name can be had: the kit is handed none, and keeps none of the services'.
      pagePath_ = pagePath;
      namedLast_ = nullptr;
      return 0;
    }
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

void OutputShares::changed(bool fileOutput) {
  if (const std::optional<std::string> page = pagePath()) {
    (void)specify(*page, fileOutput);
    return;
  }
  std::lock_guard lock(mutex_);
  for (auto& [id, run] : runs_) run.fileOutput = fileOutput;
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
  for (auto& [id, run] : runs_) addWriter(id, run, output);
  return outputs_.emplace_back(std::move(output));
}

void OutputShares::addWriter(std::uint64_t id, Run& run, const std::shared_ptr<Output>& output) {
  if (std::ranges::any_of(output->writers, [&](const auto& writer) { return writer.first == id; }))
    return;
  const auto place =
      std::ranges::find_if(run.places.rbegin(), run.places.rend(),
                           [&](const Place& held) { return held.page == output->page; });
  if (place == run.places.rend()) return;
  output->writers.emplace_back(id, place->id);
  run.outputs.push_back(output);
}

std::shared_ptr<OutputShares::Output> OutputShares::namedOutput(
    const std::optional<std::string>& path) const {
  if (!path) return nullptr;
  const auto found = std::ranges::find_if(outputs_, [&](const std::shared_ptr<Output>& output) {
    return !output->name.empty() && output->name == *path;
  });
  return found == outputs_.end() ? nullptr : *found;
}

bool OutputShares::namesPrivateFile(const std::optional<std::string>& path) const {
  return path && platform::leadsIntoPrivateFolder(*path, services_.platform().paths().temporary());
}

// A name drawn for a start is that start's while the kit may have it; once the start was refused
// it is the first run's that may have read it: one inside the kit as it was handed, else the one
// whose place in its file comes first, accepted before inside.
std::optional<std::uint64_t> OutputShares::runOfName(const std::shared_ptr<Output>& named) const {
  const auto handed = [&](std::uint64_t id) {
    const auto run = runs_.find(id);
    return run != runs_.end() && run->second.state != State::Sent && !run->second.heard;
  };
  if (named->owner && runs_.contains(*named->owner))
    return handed(*named->owner) ? named->owner : std::nullopt;
  for (const std::uint64_t reader : named->readers) {
    if (handed(reader)) return reader;
  }
  // In the order of their places in the file, not of the kit's answers to their starts: the kit
  // may answer a later start first, and the results at one name then land each in its own turn.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> byPlace = named->writers;
  std::ranges::sort(byPlace, {}, [](const auto& writer) { return writer.second; });
  for (const auto& writer : byPlace) {
    if (std::ranges::count(accepted_, writer.first) > 0) return writer.first;
  }
  for (const auto& writer : byPlace) {
    if (handed(writer.first)) return writer.first;
  }
  return std::nullopt;
}

// Whether a result naming the start's own name, heard while the start is inside, may be another
// run's: one inside the kit as the name was handed, and under way still.
bool OutputShares::mayBeReaders(const std::shared_ptr<Output>& named) const {
  if (!named->owner) return false;
  const auto owner = runs_.find(*named->owner);
  if (owner == runs_.end() || owner->second.state != State::Inside) return false;
  return std::ranges::any_of(named->readers, [&](std::uint64_t reader) {
    const auto run = runs_.find(reader);
    return run != runs_.end() && run->second.state != State::Sent;
  });
}

void OutputShares::settle(bool succeeded, std::shared_ptr<kit::tvxQAFImage> image,
                          Delivery deliver) {
  std::optional<std::string> path = image ? image->getFilePath() : std::nullopt;
  Result result{succeeded, std::move(image), std::move(path), nullptr, std::move(deliver)};
  Work after;
  {
    std::lock_guard lock(mutex_);
    result.named = namedOutput(result.path);
    // A private name of no run under way was written by no run of these services' now.
    const bool strayName = !result.named && namesPrivateFile(result.path);
    // A result naming nothing that was owed to the start whose own name this result names was
    // another start's: it passes on once this one is settled.
    std::optional<Result> displaced;
    if (result.named && result.named->owner) {
      const auto owner = runs_.find(*result.named->owner);
      if (owner != runs_.end() && owner->second.heard && !owner->second.heard->named)
        displaced = std::exchange(owner->second.heard, std::nullopt);
    }
    if (result.named) {
      // A name tells its run by itself, also while that run's start is still inside the kit.
      std::optional<std::uint64_t> run = runOfWrongGuess(result.named);
      if (!run) run = runOfName(result.named);
      if (run && mayBeReaders(result.named)) {
        // Another start inside as its name was handed may have read it: owed to the start, and
        // told once the kit has answered it, its own if accepted, the reader's if refused.
        runs_.at(*run).heard = std::move(result);
      } else if (run) {
        conclude(*run, std::move(result), true, after);
      } else {
        stray(std::move(result), after);
      }
    } else if (strayName) {
      stray(std::move(result), after);
    } else {
      result.before = nextRun_;
      settleUnnamed(std::move(result), after);
    }
    if (displaced) settleUnnamed(std::move(*displaced), after);
    endToldRuns(after);
    dropEndedOutputs();
  }
  runAll(after);
}

// A result naming no output is the one accepted run's. Of several, any may have been its: it is
// told as the kit gave it and moves nothing, and ends a run once the runs it may have been are told
// apart. With none accepted it is owed to the earliest start inside the kit, and passes to the
// next as that one is refused. Runs started after it was heard are none of its.
void OutputShares::settleUnnamed(Result result, Work& after) {
  std::vector<std::uint64_t> mayBe, inside;
  for (const std::uint64_t id : accepted_) {
    if (id < result.before) mayBe.push_back(id);
  }
  for (const auto& [id, run] : runs_) {
    if (id < result.before && run.state == State::Inside && !run.heard) inside.push_back(id);
  }
  if (mayBe.empty() && inside.empty()) return stray(std::move(result), after);
  if (mayBe.size() == 1 && inside.empty())
    return conclude(mayBe.front(), std::move(result), true, after);
  if (mayBe.empty()) {
    // Tells no run by itself while a start is inside: owed to the earliest, and told from its
    // block once its call has returned.
    runs_.at(inside.front()).heard = std::move(result);
    return;
  }
  const bool lost =
      result.succeeded &&
      (namesPrivateFile(result.path) ||
       std::ranges::any_of(mayBe, [&](std::uint64_t id) { return runs_.at(id).fileOutput; }));
  // The starts inside may have been it too, until the kit refuses them.
  mayBe.insert(mayBe.end(), inside.begin(), inside.end());
  told_.push_back(Told{std::move(mayBe)});
  after.push_back([lost, deliver = std::move(result.deliver)] { deliver(lost); });
}

// A success moves the output written at the name its result named, else at its start's name,
// else at the latest change's name that the run may have written and that holds a file.
void OutputShares::conclude(std::uint64_t id, Result result, bool toldApart, Work& after) {
  Run& run = runs_.at(id);
  const auto writtenByRun = [&](const std::shared_ptr<Output>& output) {
    return output && output->file.written() &&
           std::ranges::any_of(output->writers,
                               [&](const auto& writer) { return writer.first == id; });
  };
  std::shared_ptr<Output> output;
  if (result.succeeded && toldApart) {
    if (writtenByRun(result.named)) {
      output = result.named;
    } else if (!result.named && writtenByRun(run.own)) {
      output = run.own;
    } else if (!result.named) {
      const auto latest = std::ranges::find_if(
          run.outputs.rbegin(), run.outputs.rend(),
          [&](const auto& named) { return !named->owner && writtenByRun(named); });
      if (latest != run.outputs.rend()) output = *latest;
    }
  }
  std::shared_ptr<platform::PathPlace> inTurn;
  platform::PrivateFile file;
  if (output) {
    const auto writer =
        std::ranges::find_if(output->writers, [&](const auto& named) { return named.first == id; });
    const auto place = std::ranges::find_if(
        run.places, [&](const Place& held) { return held.id == writer->second; });
    if (place != run.places.end()) {
      // The success's own file: what the kit writes at the name while the move waits for its
      // turn, another run's output among it, stays at the name.
      file = output->file.takeWritten();
      if (!file.path().empty()) {
        inTurn = place->place;
        run.places.erase(place);
      }
    }
  }
  // A success with nothing to move in is no success for the page where it names a private file
  // or the output is to be a file.
  const bool lost =
      file.path().empty() && result.succeeded && (run.fileOutput || namesPrivateFile(result.path));
  if (!inTurn && !run.places.empty()) {
    // Told in the turn of its start's place all the same, so that the page hears of its runs in
    // the order it sent them among the file's writers.
    inTurn = run.places.front().place;
    run.places.erase(run.places.begin());
  }
  // Its other places pass with nothing moved.
  after.push_back([places = std::move(run.places)]() mutable { places.clear(); });
  const std::string page = output ? output->page : std::string();
  if (inTurn) {
    auto move = std::make_shared<Move>(
        Move{std::move(file), page, std::move(result.image), std::move(result.deliver), lost});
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

// Told results end the runs they may have been once there are as many of them as runs left that
// they may have been: one told result with one run left, or as many told results as the runs they
// may have been, each of which has then had its result. Told results of no run left go.
void OutputShares::endToldRuns(Work& after) {
  for (bool ended = true; ended;) {
    ended = false;
    for (Told& told : told_) {
      // A run settled by a result of its own, whose move may still wait, is none of them; nor is
      // a start the kit refused.
      std::erase_if(told.mayBe, [&](std::uint64_t run) { return !runs_.contains(run); });
    }
    std::erase_if(told_, [](const Told& told) { return told.mayBe.empty(); });
    for (const Told& told : told_) {
      const std::vector<std::uint64_t> runs = told.mayBe;
      const auto within = [&](const Told& other) {
        return std::ranges::all_of(
            other.mayBe, [&](std::uint64_t run) { return std::ranges::count(runs, run) > 0; });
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

// As a start is accepted: each told result that two later starts have now been accepted after, in
// the order told, ends the earliest run left that it may have been, as a kit that answers its runs
// in the order it took them. Should the guess prove wrong, as the run ended by it tells a result
// that names its own name, that result is the earliest other run's that the told result may have
// been.
void OutputShares::startAccepted(Work& after) {
  endToldRuns(after);
  for (Told& told : told_) ++told.startsAfter;
  while (!told_.empty() && told_.front().startsAfter >= kStartsBeforeAGuess) {
    std::vector<std::uint64_t> mayBe = std::move(told_.front().mayBe);
    told_.pop_front();
    const std::uint64_t earliest = mayBe.front();
    mayBe.erase(mayBe.begin());
    guessed_.push_back(Guessed{earliest, std::move(mayBe)});
    drop(earliest, after);
    endToldRuns(after);
  }
}

// A result naming the name of a run ended by a guess: the guess took the wrong run, and the result
// ends the earliest other run left that the told result may have been, in its places.
std::optional<std::uint64_t> OutputShares::runOfWrongGuess(const std::shared_ptr<Output>& named) {
  if (!named->owner) return std::nullopt;
  const auto guess = std::ranges::find_if(
      guessed_, [&](const Guessed& guessed) { return guessed.run == *named->owner; });
  if (guess == guessed_.end()) return std::nullopt;
  std::optional<std::uint64_t> other;
  for (const std::uint64_t run : guess->others) {
    if (std::ranges::count(accepted_, run) > 0) {
      other = run;
      break;
    }
  }
  guessed_.erase(guess);
  if (other) addWriter(*other, runs_.at(*other), named);
  return other;
}

// Told with no run: a success that named a private file is told as a failed write, and a failure
// as it came. What the kit wrote at a name the ledger drew, a settled run's, goes; a file at any
// other name is no file of the ledger's, and stays.
void OutputShares::stray(Result result, Work& after) {
  const std::optional<std::string>& path = result.path;
  if (path && services_.writersFolder().drewAs(*path, kRunNameKind) &&
      std::ranges::none_of(moves_, [&](const auto& move) { return move->file.path() == *path; }))
    ::unlink(path->c_str());
  const bool lost = result.succeeded && namesPrivateFile(result.path);
  after.push_back([lost, deliver = std::move(result.deliver)] { deliver(lost); });
}

void OutputShares::completeMove(const std::shared_ptr<Move>& move) {
  {
    std::lock_guard lock(mutex_);
    // A move that is no longer listed was answered as the services went.
    if (std::erase(moves_, move) == 0) return;
  }
  if (move->file.path().empty()) return move->deliver(move->lost);
  bool moved = false;
  try {
    moved = move->file.moveIn();
    // Nothing the page receives names a private file.
    if (moved && move->image && move->image->getFilePath())
      (void)move->image->specifyFilePath(move->page);
  } catch (...) {
    // A kit image that throws as it is pointed at the page's file is still in place there.
  }
  move->file.discard();
  move->deliver(!moved);
}

// A name goes once every run that may write it has ended; what the kit wrote there late goes once
// the runs under way as it went have ended, and nothing is kept of it after that.
void OutputShares::dropEndedOutputs() {
  // A guess that can no longer prove wrong is forgotten.
  std::erase_if(guessed_, [&](const Guessed& guessed) {
    return std::ranges::none_of(
        guessed.others, [&](std::uint64_t run) { return std::ranges::count(accepted_, run) > 0; });
  });
  std::erase_if(outputs_, [&](const std::shared_ptr<Output>& output) {
    if (std::ranges::any_of(output->writers,
                            [&](const auto& writer) { return runs_.contains(writer.first); }))
      return false;
    if (output->owner && runs_.contains(*output->owner)) return false;
    // A name of a run ended by a guess stays while the guess may prove wrong.
    if (output->owner && std::ranges::any_of(guessed_, [&](const Guessed& guessed) {
          return guessed.run == *output->owner;
        }))
      return false;
    output->file.discard();
    if (!output->name.empty()) {
      if (runs_.empty()) {
        ::unlink(output->name.c_str());
      } else {
        gone_.push_back(Gone{output->name, nextRun_});
      }
    }
    if (output == namedLast_) namedLast_ = nullptr;
    return true;
  });
  const std::uint64_t oldest = runs_.empty() ? nextRun_ : runs_.begin()->first;
  std::erase_if(gone_, [&](const Gone& name) {
    if (name.lastRun > oldest) return false;
    ::unlink(name.name.c_str());
    return true;
  });
  if (gone_.empty()) gone_.shrink_to_fit();
}

}  // namespace webshell::bridge
