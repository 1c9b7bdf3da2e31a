// How processing runs put their outputs into the files that the page names: the ledger of the
// private names handed to the kit and of the places the runs hold in the page's files.
//
// Names. The kit never writes at a page's path. Each start, and each change of the output's
// settings, draws a private name in the services' writers folder (platform/files.h) for the
// page's file named then. A change hands its name to the kit at once, a start its own from its
// block just before its call into the kit. No lock is held across either call, and no start waits
// for another's: a kit that reads its output path late may read a name handed for another start
// or a change, and a name's writers are therefore its start's run and every run under way that
// holds a place in its file as it is drawn or handed. A run's output is known by the name it was
// written at: the name its result names, else its start's name, else the latest name that a
// change handed while it was under way and that holds a file.
//
// Places. Each writer of a page's file takes one place of its own in that file's path queue
// (platform/path_holds.h) as its action arrives: a start in the file named then, and a change of
// the output's settings a place for each run under way in the file named then. Places are taken
// before the kit is handed the name they are for, so that whatever the kit writes at a name, every
// run that may have written it holds a place in that name's file. At a run's success the file
// written at its name is taken to a private file of the success's own, so that what the kit writes
// at the name later, another run's success or failure among it, is never moved with it; it is
// moved over the page's file in the place the run took there, and a failure is told in the turn of
// its start's place; its other places pass with nothing done. The page hears of a result only in
// that turn, once the file is in place or the failure final. Where the representation gives a
// file output, a success with nothing moved in is told as the write failure.
//
// Results. A result is its own run's or no run's. One that names a name drawn for a start settles
// that start while it is inside the kit or accepted, whatever other runs are under way; where that
// start was refused, it settles the first run under way that may have read the name: one inside
// the kit as it was handed, else the one whose place in its file comes first. Heard while the start
// is inside and a start that was inside as the name was handed is under way still, it is owed to
// the start and told from its block once the kit has answered it, so that a kit of one start at a
// time, which reads its output path inside the call, ends each run by its own result. One that
// names a private name of no run under way (a settled run's, another set of services', earlier
// services', one never handed out) ends no run, moves and removes nothing, and a success of that
// kind is told as a failed write. A result that names no output settles the one run accepted
// while no start is inside the kit. Else it cannot be told apart: it is told as the kit gave it (a
// success with a file output as the write failure) and moves nothing, so that a failure's partial
// output is never taken for another run's success. It ends a run once one run alone is left that
// it may have been (a start inside the kit as it came among them, until the kit refuses it), or
// once as many such results have been told as there are runs that they may have been; and at the
// latest once two more starts have been accepted, when each such result ends the earliest run
// left that it may have been, as a kit that answers its runs in the order it took them. Should
// that run then tell a result naming its own name, the guess was wrong: the result ends, in its
// places, the earliest other run left that the told result may have been. With no run accepted
// it is owed to the earliest start inside the kit and told from its block once the kit has
// answered it: accepted, it settles it; refused, it was none of the services' runs, and it is told
// as the kit gave it.
//
// A name goes once no run under way may write it and its move is done, and again once the runs
// under way as it went have ended, in case the kit wrote there late; every name goes with the
// services. Only names the ledger drew are removed, and nothing is kept of a name once it has gone.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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
    // Called just before the kit is: from now on a result may be this start's. Answers the name to
    // hand the kit with the call, or nothing where there is none; the caller hands it outside the
    // services' visit, as it calls the kit, with no lock held.
    [[nodiscard]] std::optional<std::string> entering();
    // The kit's answer. What it gives back is to be run once the start has been answered: a
    // refused start's places pass, and a result heard for the start is delivered.
    [[nodiscard]] std::function<void()> returned(bool accepted);
    // The services went while the kit had the start: nothing is touched as it returns.
    void forget();

   private:
    friend class OutputShares;
    Entry(OutputShares& shares, std::uint64_t run);
    OutputShares* shares_ = nullptr;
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
  // A start, on the action's thread: its place in the file named now, and its name; `fileOutput`
  // where the representation gives a file output. Nothing, leaving no run, where it needs a
  // private name and none can be had. Throws, leaving no run, when no name can be drawn.
  [[nodiscard]] std::optional<Entry> start(bool fileOutput);
  // The page named a new file for the output: each run under way takes a place in it, then the
  // kit is given a fresh private name for it. Answers the kit's code; on a refusal nothing stays.
  // Where no private name can be had the kit is handed nothing, and the starts into the file are
  // refused as they come.
  int specify(const std::string& pagePath, bool fileOutput);
  // The output's other settings changed: the same for the page's file named now.
  void changed(bool fileOutput);
  // The page's file for the output, as the page named it.
  std::optional<std::string> pagePath() const;
  // A result came from the kit: its output is moved over the page's file in its run's place, the
  // output image names the page's file, and then `deliver` is called, at once or in the turn.
  void settle(bool succeeded, std::shared_ptr<kit::tvxQAFImage> image, Delivery deliver);
  // Whether an accepted run awaits its result.
  bool underWay() const;
  // How many runs, private names, waiting moves and gone names the ledger keeps now: none grows
  // but with the runs the kit has not answered.
  std::size_t kept() const;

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
    std::string name;  // as handed to the kit
    std::string page;
    std::optional<std::uint64_t> owner;  // the start it was drawn for; none for a change's
    std::vector<std::uint64_t> readers;  // the other starts inside the kit as it was handed
    std::vector<std::pair<std::uint64_t, std::uint64_t>> writers;  // run, place
  };
  struct Result {
    bool succeeded = false;
    std::shared_ptr<kit::tvxQAFImage> image;
    // The file the image named as the result was heard, asked of the kit before the lock.
    std::optional<std::string> path;
    std::shared_ptr<Output> named;
    Delivery deliver;
    std::uint64_t before = 0;  // naming no output: the first run started after it was heard
  };
  struct Run {
    State state = State::Sent;
    bool fileOutput = false;  // as the representation was last set while it was under way
    std::vector<Place> places;
    std::shared_ptr<Output> own;                   // its start's name
    std::vector<std::shared_ptr<Output>> outputs;  // every name it may write, in the order drawn
    std::optional<Result> heard;  // owed to it while inside, told once the kit has answered it
  };
  // A result that named no output and was told while several runs under way may have been its.
  struct Told {
    std::vector<std::uint64_t> mayBe;  // the accepted runs in their order, then the starts inside
    int startsAfter = 0;               // accepted since it was told
  };
  // A run that a told result was taken for as a later start was accepted, and the other runs that
  // the result may have been.
  struct Guessed {
    std::uint64_t run = 0;
    std::vector<std::uint64_t> others;
  };
  // A result that waits for its place's turn: its own file's move, or none for a failure.
  struct Move {
    platform::PrivateFile file;
    std::string page;
    std::shared_ptr<kit::tvxQAFImage> image;
    Delivery deliver;
    bool lost = false;  // with no file: a success that wrote where nothing can be moved in
  };
  // A name that went while runs were under way, removed again once they have all ended.
  struct Gone {
    std::string name;
    std::uint64_t lastRun = 0;  // the newest run as it went
  };
  using Work = std::vector<std::function<void()>>;

  // These under `mutex_`.
  Place takePlace(const std::string& page);
  // The name drawn for `page`, written by every run under way at its latest place there.
  std::shared_ptr<Output> draw(const std::string& page, platform::PrivateFile file);
  // Adds the run as a writer of the output where it holds a place in the output's file.
  void addWriter(std::uint64_t id, Run& run, const std::shared_ptr<Output>& output);
  std::shared_ptr<Output> namedOutput(const std::optional<std::string>& path) const;
  // Whether the result's image names a private file.
  bool namesPrivateFile(const std::optional<std::string>& path) const;
  // The run that a result naming `named` ends: its start's while inside or accepted, else the
  // first run inside or accepted that may have written it.
  std::optional<std::uint64_t> runOfName(const std::shared_ptr<Output>& named) const;
  // Whether another run inside the kit as the start's name was handed may have read it.
  bool mayBeReaders(const std::shared_ptr<Output>& named) const;
  // Ends the run that a result naming no output is of, or owes it to a start inside the kit.
  void settleUnnamed(Result result, Work& after);
  // Ends the run by its result: its output's move in its place, or the delivery in its turn. A
  // result that cannot be told apart moves nothing.
  void conclude(std::uint64_t run, Result result, bool toldApart, Work& after);
  // Ends the runs that told results may have been, once no more of them are left than told.
  void endToldRuns(Work& after);
  // A start was accepted: told results that enough starts came after end the earliest run left
  // that each may have been.
  void startAccepted(Work& after);
  // The run that a result naming the name of a run ended by a guess ends instead.
  std::optional<std::uint64_t> runOfWrongGuess(const std::shared_ptr<Output>& named);
  // Ends a run with nothing moved and nothing told: refused by the kit, or told already.
  void drop(std::uint64_t run, Work& after);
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
  std::list<Guessed> guessed_;
  std::vector<std::shared_ptr<Output>> outputs_;  // every private name not yet gone
  std::vector<std::shared_ptr<Move>> moves_;      // waiting for their turn
  std::vector<Gone> gone_;
};

}  // namespace webshell::bridge
