// How processing runs put their outputs into the files that the page names: the ledger of the
// private names handed to the kit and of the places the runs hold in the page's files.
//
// Names. The kit never writes at a page's path. Each start, and each change of the output's
// settings, draws a private name in the services' writers folder (platform/files.h) for the
// page's file named then. A change hands its name to the kit at once, a start its own as it goes
// to the kit: a start's name and its call into the kit go together, with no other start's or
// change's name between them, so that a kit that reads its output path as a start is made writes
// each run at the run's own name. A run's output is known by the name it was written at: the name
// its result names, else its start's name, else the latest name that a change of the output's
// settings handed while it was under way and that holds a file.
//
// Places. Each writer of a page's file takes one place of its own in that file's path queue
// (platform/path_holds.h) as its action arrives: a start in the file named then, and a change of
// the output's settings a place for each run under way in the file named then. Places are taken
// before the kit is handed the name they are for, so that whatever the kit writes at a name, every
// run that may have written it holds a place in that name's file. At a run's result its output is
// moved over the page's file in the place the run took there, set aside as its result comes so
// that nothing the kit writes at its name later is moved with it, and a failure is told in the turn
// of its start's place; its other places pass with nothing done. The page hears of a result only in
// that turn, once the file is in place or the failure final.
//
// Results. A result ends only its own run. One that names a name handed out settles the run whose
// start the name was drawn for, else the first accepted run that may have written it; one that
// names a private name of no run under way (a settled run's, another set of services', earlier
// services', one never handed out) ends no run and moves nothing, and a success of that kind is
// told as a failed write. A result that names no output settles the one run under way; of
// several, none: it is told as the kit gave it, moves nothing, and ends its run once one run
// alone is left that it may have been, or once as many such results have been told as there are
// runs left that they may have been. A result is settled
// on the thread the kit tells it on, also while a start is inside the kit when the name it names
// tells its run. Only a result that names no output, heard while a start is inside the kit and no
// run is accepted, is owed to that start and told from its block once the kit has answered it:
// accepted, it is settled by it; refused, it was none of the services' runs, and the result is
// told as the kit gave it.
//
// A name goes once no run under way may write it and its move is done, and again once no run is
// under way, in case the kit wrote there late; every name goes with the services, and nothing is
// kept of a name once it has gone.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "webshellplugin/bridge/presence.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/kit/image.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/platform/path_holds.h"

namespace webshell::bridge {

class OutputShares {
 public:
  // Sends a run's result to the page; `lost` for a success whose output could not be moved in.
  using Delivery = std::function<void(bool lost)>;
  // Gives the kit the private name for the output; answers the kit's code.
  using GiveName = std::function<int(const std::string&)>;

  // A start from its action until the kit has answered it.
  class Entry {
   public:
    Entry(Entry&& other) noexcept;
    Entry& operator=(Entry&&) = delete;
    // A start that never returned (it threw, or its block went unrun) ends as refused, unless the
    // services have begun to go.
    ~Entry();
    // Called just before the kit is: hands the kit the start's name, and from now on a result
    // may be this start's. No other start's or change's name reaches the kit while the answer is
    // held, which the caller holds over its call into the kit and lets go once it has returned.
    [[nodiscard]] std::unique_lock<std::mutex> entering();
    // The kit's answer. What it gives back is to be run once the start has been answered: a
    // refused start's places pass, and a result heard for the start is delivered.
    [[nodiscard]] std::function<void()> returned(bool accepted);
    // The services went while the kit had the start: nothing is touched as it returns.
    void forget();

   private:
    friend class OutputShares;
    struct Door;
    Entry(OutputShares& shares, std::uint64_t run);
    OutputShares* shares_ = nullptr;
    // Outlives the services, for a start whose call returns after they went.
    std::shared_ptr<Door> door_;
    // An entry whose block goes unrun may go after the services: it then touches nothing.
    std::shared_ptr<Presence> presence_;
    std::uint64_t run_ = 0;
    bool returned_ = false;
  };

  OutputShares(Services& services, GiveName giveName);
  ~OutputShares();
  OutputShares(const OutputShares&) = delete;
  OutputShares& operator=(const OutputShares&) = delete;

  // The services' going: a result whose move still waits for its turn is answered as failed, the
  // runs left end, and every private name goes. It leaves nothing to close again, so the close
  // as the ledger goes, after its owner's, does nothing.
  void close();
  // A start, on the action's thread: its place in the file named now, and its name. Throws,
  // leaving no run, when no name can be drawn.
  [[nodiscard]] Entry start();
  // The page named a new file for the output: each run under way takes a place in it, then the
  // kit is given a fresh private name for it. Answers the kit's code; on a refusal nothing stays.
  int specify(const std::string& pagePath);
  // The output's other settings changed: the same for the page's file named now.
  void changed();
  // The page's file for the output, as the page named it.
  std::optional<std::string> pagePath() const;
  // A result came from the kit: its output is moved over the page's file in its run's place, the
  // output image names the page's file, and then `deliver` is called, at once or in the turn.
  void settle(bool succeeded, std::shared_ptr<kit::tvxQAFImage> image, Delivery deliver);
  // Whether an accepted run awaits its result.
  bool underWay() const;

 private:
  enum class State { Sent, Inside, Accepted };
  struct Place {
    std::uint64_t id = 0;
    std::string page;
    std::shared_ptr<platform::PathPlace> place;
  };
  // A private name handed to the kit, mapped to the page's file, and each run that may write it
  // with the place it holds in that file.
  struct Output {
    platform::PrivateFile file;
    std::string name;  // as handed to the kit, kept once the file has been moved in
    std::string page;
    std::optional<std::uint64_t> owner;  // the start it was drawn for; none for a change's
    std::vector<std::pair<std::uint64_t, std::uint64_t>> writers;  // run, place
    int moves = 0;                                                 // waiting for their turn
  };
  struct Result {
    bool succeeded = false;
    std::shared_ptr<kit::tvxQAFImage> image;
    std::shared_ptr<Output> named;
    Delivery deliver;
  };
  struct Run {
    State state = State::Sent;
    std::vector<Place> places;
    std::shared_ptr<Output> own;                   // its start's name
    std::vector<std::shared_ptr<Output>> outputs;  // every name it may write, in the order handed
    std::optional<Result> heard;  // owed to it while inside: one that named no output
  };
  // A result that named no output and was told while several runs under way may have been its:
  // it ends the run once one alone of them is left, or with as many told results as runs left.
  struct Told {
    std::vector<std::uint64_t> mayBe;
  };
  // A result that waits for its place's turn: its output's move, or none for a failure.
  struct Move {
    std::shared_ptr<Output> output;
    std::shared_ptr<kit::tvxQAFImage> image;
    Delivery deliver;
    bool lost = false;  // with no output: a success that wrote where nothing can be moved in
  };
  using Work = std::vector<std::function<void()>>;

  // These under `mutex_`.
  Place takePlace(const std::string& page);
  // The name drawn for `page`, written by every run under way at its latest place there.
  std::shared_ptr<Output> draw(const std::string& page, platform::PrivateFile file);
  std::shared_ptr<Output> namedOutput(const kit::tvxQAFImage* image) const;
  // Whether the result's image names a private file that no name handed out now is.
  bool namesStrayPrivateFile(const kit::tvxQAFImage* image) const;
  // The run under way that a result naming `named` ends.
  std::optional<std::uint64_t> runOfName(const std::shared_ptr<Output>& named) const;
  // The run under way that a result naming no output ends, where one alone may have written it.
  std::optional<std::uint64_t> runOfUnnamed() const;
  // A start inside the kit that the result may be of; none with no accepted run left otherwise.
  std::optional<std::uint64_t> insideWriter(const std::shared_ptr<Output>& named) const;
  // Ends the run by its result: its output's move in its place, or the delivery at once.
  void conclude(std::uint64_t run, Result result, Work& after);
  // Ends a run with nothing moved and nothing told: refused by the kit, or told already.
  void drop(std::uint64_t run, Work& after);
  // Ends the runs that told results may have been, once no more of them are left than told.
  void endToldRuns(Work& after);
  // Whether a success wrote at a private name that no output of the service's has.
  bool unmovable(const Result& result);
  // Delivers a result of no run under way; a success that named a private file is a lost one.
  void stray(Result result, Work& after);
  void dropEndedOutputs();

  // In the turn of the move's place, with no lock held.
  void completeMove(const std::shared_ptr<Move>& move);

  Services& services_;
  const GiveName giveName_;
  mutable std::mutex mutex_;
  std::optional<std::string> pagePath_;
  std::shared_ptr<Output> namedLast_;  // the latest change's name, while a run may write it
  std::uint64_t nextRun_ = 0, nextPlace_ = 0;
  std::map<std::uint64_t, Run> runs_;
  std::list<std::uint64_t> accepted_;  // awaiting results, in the order their starts returned
  std::list<Told> told_;
  std::vector<std::shared_ptr<Output>> outputs_;  // every private name not yet gone
  std::vector<std::shared_ptr<Move>> moves_;      // waiting for their turn
  // Names gone while runs were under way, removed again once none is; nothing stays after that.
  std::vector<std::string> removed_;
  const std::shared_ptr<Entry::Door> door_;
};

}  // namespace webshell::bridge
