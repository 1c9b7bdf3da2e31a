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
  if (visit) returned(false)();
}

// The start's own name, for the file named as it was sent; a start sent while no file was named
// takes the latest change's, where it has its place.
void OutputShares::Entry::entering() {
  if (!shares_) return;
  OutputShares& shares = *shares_;
  std::string name;
  {
    std::lock_guard lock(shares.mutex_);
    const auto found = shares.runs_.find(run_);
    if (found == shares.runs_.end()) return;
    Run& run = found->second;
    run.state = State::Inside;
    if (run.own) {
      name = run.own->name;
    } else if (shares.namedLast_ && shares.namedLast_->page == shares.pagePath_) {
      name = shares.namedLast_->name;
    }
  }
  if (!name.empty()) (void)shares.giveName_(name);
}

std::function<void()> OutputShares::Entry::returned(bool accepted) {
  if (!shares_ || std::exchange(returned_, true)) return [] {};
  OutputShares& shares = *shares_;
  Work after;
  {
    std::lock_guard lock(shares.mutex_);
    const auto found = shares.runs_.find(run_);
    if (found == shares.runs_.end()) return [] {};
    Run& run = found->second;
    // The results owed to the starts inside when they came: this one takes the first it was
    // inside for, and one that no start inside is left for was none of the service's runs.
    std::optional<Result> owed;
    for (auto result = shares.owed_.begin(); result != shares.owed_.end();) {
      const bool wasInside = std::erase(result->inside, run_) > 0;
      if (accepted && wasInside && !owed && !run.heard) {
        owed = std::move(result->result);
        result = shares.owed_.erase(result);
      } else if (result->inside.empty()) {
        shares.stray(std::move(result->result), after);
        result = shares.owed_.erase(result);
      } else {
        ++result;
      }
    }
    if (!accepted) {
      shares.drop(run_, after);
    } else if (run.heard) {
      Result heard = std::move(*run.heard);
      shares.conclude(run_, std::move(heard), after);
    } else if (owed) {
      shares.conclude(run_, std::move(*owed), after);
    } else {
      run.state = State::Accepted;
      shares.accepted_.push_back(run_);
    }
    shares.dropEndedOutputs();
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
      if (move->output) move->output->file.discard();
      after.push_back([deliver = move->deliver] { deliver(true); });
    }
    moves_.clear();
    for (auto& [id, run] : runs_) {
      if (run.heard) after.push_back([deliver = run.heard->deliver] { deliver(true); });
      after.push_back([places = std::move(run.places)]() mutable { places.clear(); });
    }
    for (Owed& owed : owed_) after.push_back([deliver = owed.result.deliver] { deliver(true); });
    runs_.clear();
    accepted_.clear();
    owed_.clear();
    namedLast_ = nullptr;
    for (const std::shared_ptr<Output>& output : outputs_) {
      output->file.discard();
      if (!output->name.empty()) removed_.push_back(output->name);
    }
    outputs_.clear();
    for (const std::string& name : removed_) ::unlink(name.c_str());
    for (const std::string& name : gone_) ::unlink(name.c_str());
    removed_.clear();
    gone_.clear();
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

// The accepted run whose start the named output was drawn for; else of the accepted runs that may
// have written it, the first; else the run accepted first, whose output the kit may have written
// at a later start's name.
std::optional<std::uint64_t> OutputShares::settledRun(const std::shared_ptr<Output>& named) const {
  if (named && named->owner && std::ranges::count(accepted_, *named->owner) > 0)
    return named->owner;
  if (named) {
    for (const std::uint64_t run : accepted_) {
      if (std::ranges::any_of(named->writers,
                              [&](const auto& writer) { return writer.first == run; }))
        return run;
    }
  }
  if (!accepted_.empty()) return accepted_.front();
  return std::nullopt;
}

void OutputShares::settle(bool succeeded, std::shared_ptr<kit::tvxQAFImage> image,
                          Delivery deliver) {
  Work after;
  {
    std::lock_guard lock(mutex_);
    Result result{succeeded, std::move(image), nullptr, std::move(deliver)};
    result.named = namedOutput(result.image.get());
    if (const std::optional<std::uint64_t> run = settledRun(result.named)) {
      conclude(*run, std::move(result), after);
    } else {
      const auto insideUnheard = [&](std::uint64_t id) {
        const auto run = runs_.find(id);
        return run != runs_.end() && run->second.state == State::Inside && !run->second.heard;
      };
      // A start inside the kit whose name the result names is settled by it as it returns.
      std::optional<std::uint64_t> writer;
      if (result.named && result.named->owner && insideUnheard(*result.named->owner)) {
        writer = result.named->owner;
      } else if (result.named) {
        const auto found = std::ranges::find_if(
            result.named->writers, [&](const auto& named) { return insideUnheard(named.first); });
        if (found != result.named->writers.end()) writer = found->first;
      }
      std::vector<std::uint64_t> inside;
      for (const auto& [id, run] : runs_) {
        if (insideUnheard(id)) inside.push_back(id);
      }
      if (writer) {
        runs_.at(*writer).heard = std::move(result);
      } else if (!inside.empty()) {
        owed_.push_back(Owed{std::move(result), std::move(inside)});
      } else {
        stray(std::move(result), after);
      }
    }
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
  // A result that named the start while it was inside was none of the service's runs'.
  if (run.heard) stray(std::move(*run.heard), after);
  std::erase(accepted_, id);
  runs_.erase(id);
}

// A success that names a private file with no output of the service's to move there wrote where
// no page's file can take it, and is no success for the page; the file goes with the names.
bool OutputShares::unmovable(const Result& result) {
  const std::optional<std::string> path = result.image ? result.image->getFilePath() : std::nullopt;
  const std::string& folder = services_.writersFolder().path();
  if (!path || folder.empty() || !path->starts_with(folder + "/")) return false;
  if (!namedOutput(result.image.get())) removed_.push_back(*path);
  return result.succeeded;
}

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
// wrote there late goes once no run is under way.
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
  gone_.insert(gone_.end(), removed_.begin(), removed_.end());
  removed_.clear();
}

}  // namespace webshell::bridge
