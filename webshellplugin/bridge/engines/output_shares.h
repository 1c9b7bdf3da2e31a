// How processing runs share the files that their outputs go to: every rule by which the runs take
// their places among a file's writers, and by which a run's output reaches the page's file, lives
// here.
//
// Names. The kit never writes at a page's path. Each start, and each change of the output's
// settings, draws a private name in the plugin's own folder (platform/files.h), mapped to the
// page's path named then, and the kit is given that name. A run's output is known by the name it
// was written at: a result whose output image names a private file settles the run of that name;
// one that names none settles the run whose start the kit accepted first, by the order in which
// the starts returned accepted, and a result that comes while no accepted run is left, its start
// still inside the kit, settles the next start to return accepted. A success moves the output
// found at its name over the page's path, in that path's turn, unless the output of a later place
// in that turn has been moved there already: the page's file ends with the last place that
// succeeded, whatever the order of results. A failure deletes the run's own name. A name that a
// change shared among the runs under way goes once each of them has ended.
//
// Places. A run's share of a file is a turn in the file's path queue (platform/path_holds.h),
// taken on the action's thread as the start arrives: a start into a file asks for one, a change
// of the output's settings joins every run under way to the file named then, a result settles a
// run, and the services' going drops what is left. A run's place lasts from its start until its
// result has been heard. A start into a file whose turn the service's runs hold goes to the kit at
// once, which answers it, busy or not; the starts that waited for a turn go to the kit one after
// another, in the order sent, once it comes. A start or a join that finds the file held or asked
// for by another writer takes a turn of its own at the end of the queue; it shares the service's
// last asked turn only while no writer waits behind that turn, and a join shares a turn the runs
// hold only while no writer waits behind it, so that nothing here is served before a writer that
// asked earlier.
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

#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/presence.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/kit/image.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/platform/path_holds.h"

namespace webshell::bridge {

class OutputShares {
 private:
  struct File;
  struct Turn;
  struct Output;
  using Share = std::pair<std::shared_ptr<File>, std::shared_ptr<Turn>>;

 public:
  // A run whose start may go to the kit now; it keeps the start's file held until it goes, which
  // is once the start has been answered.
  class Entry {
   public:
    Entry() = default;
    Entry(Entry&& other) noexcept;
    Entry& operator=(Entry&&) = delete;
    // A start that never returned (it threw, or its block went unrun) ends as refused, unless the
    // services have begun to go.
    ~Entry();
    // The private name to give the kit for this start's output; empty when it writes no file.
    const std::string& outputName() const { return outputName_; }
    // The kit's answer to the start.
    void returned(bool accepted);
    // The services went while the kit had the start: nothing is touched as it returns.
    void forget() { shares_ = nullptr; }

   private:
    friend class OutputShares;
    Entry(OutputShares* shares, std::uint64_t run, std::optional<Share> share, std::string name)
        : shares_(shares),
          presence_(shares->services_.presence()),
          run_(run),
          share_(std::move(share)),
          outputName_(std::move(name)) {}
    OutputShares* shares_ = nullptr;
    // An entry whose block goes unrun may go after the services: it then touches nothing.
    std::shared_ptr<Presence> presence_;
    std::uint64_t run_ = 0;
    std::optional<Share> share_;
    std::string outputName_;
    // A refused run's files, held until the refusal has been answered.
    std::vector<Share> refused_;
    bool returned_ = false;
  };

  // The files of a settled run, held while its result is being delivered.
  class Uses {
   public:
    Uses(OutputShares& shares, std::vector<Share> held, bool lost = false)
        : lost(lost), shares_(shares), held_(std::move(held)) {}
    ~Uses();
    Uses(const Uses&) = delete;
    Uses& operator=(const Uses&) = delete;

    // A success whose output could not be moved over the page's file (a folder has taken its
    // name, say): it is no success for the page.
    const bool lost;

   private:
    OutputShares& shares_;
    std::vector<Share> held_;
  };

  // What a start does once it may go to the kit: calls it, with the run entered, in a background
  // block.
  using StartWork = std::function<void(Entry, Presence::Visit&)>;
  // Whether the processor's settings have it write its output to a file.
  using WritesFile = std::function<bool()>;
  // Gives the kit the private name for the output; answers the kit's code.
  using GiveName = std::function<int(const std::string&)>;

  OutputShares(Services& services, WritesFile writesFile, GiveName giveName);
  // The services' going: the runs left end as failures, every private name goes and every file
  // is let go.
  ~OutputShares();
  OutputShares(const OutputShares&) = delete;
  OutputShares& operator=(const OutputShares&) = delete;

  // A start, on the action's thread: takes its place in the file named now, and hands `work` to a
  // background block once its turn has come, `failed` being told should that block throw.
  void ask(StartWork work, BlockFailure failed);
  // The page named a new file for the output: the kit is given a fresh private name for it, and
  // on its success each run under way joins the file. Answers the kit's code.
  int specify(const std::string& pagePath);
  // The output's other settings changed: the kit is given a fresh private name for the page's
  // file, and each run under way joins it.
  void changed();
  // The page's file for the output, as the page named it.
  std::optional<std::string> pagePath() const;
  // A result came; its run's files stay held while it is delivered. A success's output is moved
  // over the page's file, and the output image names the page's file from then on.
  [[nodiscard]] Uses settle(bool succeeded, kit::tvxQAFImage* outputImage);
  // Whether an accepted run awaits its result.
  bool underWay() const;

 private:
  enum class State { Waiting, Inside, Accepted, Ended };
  struct WaitingStart {
    std::uint64_t run = 0;
    StartWork work;
    BlockFailure failed;
  };
  // A private name handed to the kit, mapped to the page's file, and the runs that may write it.
  struct Output {
    platform::PrivateFile file;
    std::string name;  // as handed to the kit, which may write there again once it is moved in
    std::shared_ptr<File> page;
    std::vector<std::uint64_t> runs;
  };
  // A success's output and the place of its run in the turn, in the order the page sent them.
  struct Move {
    std::shared_ptr<Output> output;
    std::size_t place = 0;
  };
  // One place of the service's in a file's path queue.
  struct Turn {
    platform::PathHold hold;
    bool granted = false;
    bool queued = false;  // asked for in the path's queue
    std::vector<WaitingStart> starts;
    std::vector<std::uint64_t> runs;  // that hold it, or will as it comes, each at its place
    // Successes' outputs to move over the file once the turn has come, in the order heard.
    std::vector<Move> moves;
    // The latest place whose output has been moved over the file: an earlier place's success
    // heard after it covers nothing.
    std::optional<std::size_t> movedPlace;
    // Starts waiting for it or not yet answered, and results being delivered.
    int uses = 0;
  };
  struct File {
    std::string key;                         // the path as its writers know it (`canonicalPath`)
    std::string path;                        // as the page spelled it
    std::list<std::shared_ptr<Turn>> turns;  // in the order asked; only the first may be granted
  };
  struct Run {
    State state = State::Waiting;
    // A result that named this run while its start was inside the kit, and the output it named.
    std::optional<bool> heard;
    std::shared_ptr<Output> heardOutput;
    std::vector<Share> shares;
    std::shared_ptr<Output> own;                   // its start's name
    std::vector<std::shared_ptr<Output>> outputs;  // the names it may write, its own included
  };

  // Draws a name for the page's file named now and gives it to the kit, then joins each run under
  // way to the file; nothing is changed when the kit refuses the name.
  int rename(const std::optional<std::string>& pagePath);
  void askFor(const std::shared_ptr<File>& file, const std::shared_ptr<Turn>& turn);
  void grant(const std::shared_ptr<File>& file, const std::shared_ptr<Turn>& turn,
             platform::PathHold hold);
  void dispatch(WaitingStart start, std::optional<Share> share);
  void dispatchInOrder(std::vector<WaitingStart> starts, const Share& share);

  // These under `mutex_`.
  std::shared_ptr<File> fileFor(const std::string& path);
  std::shared_ptr<Output> newOutput(const std::shared_ptr<File>& file);
  static Turn* grantedTurn(const File& file);
  // The service's last asked turn, while no writer waits behind it in the path's queue.
  static std::shared_ptr<Turn> lastTurnAlone(const File& file);
  // The turn that a join of `file` shares or asks for; `asked` is set for a new one.
  std::shared_ptr<Turn> joiningTurn(File& file, std::shared_ptr<Turn>& asked);
  void attach(std::uint64_t run, const Share& share);
  // The run that the result settles, and the output its image names.
  std::optional<std::uint64_t> settledRun(const std::shared_ptr<Output>& named) const;
  std::shared_ptr<Output> namedOutput(const kit::tvxQAFImage* image) const;
  // Whether a success's output was lost, as its file could not be moved in.
  bool end(std::uint64_t run, bool succeeded, const std::shared_ptr<Output>& named);
  // Moves the output over its page's file in the run's turn there, at once when that turn has
  // come, else once it comes. False when a move at once failed.
  bool moveIn(std::uint64_t run, const std::shared_ptr<Output>& output);
  // Moves the output over the file of the granted turn unless a later place's output has been
  // moved there; a covered output goes with its runs. False when the move failed.
  static bool moveInOrder(Turn& turn, const Move& move);
  void letGo(const Share& share);
  void letGoLocked(const Share& share);
  // Lets the turn go once its runs have ended and nothing keeps it; their names go with it.
  void finishIfDone(const std::shared_ptr<File>& file, const std::shared_ptr<Turn>& turn);
  void release(const std::shared_ptr<File>& file, const std::shared_ptr<Turn>& turn);
  // Removes the names that no run under way may write any more.
  void dropEndedOutputs();
  // Removes a name now, and again once no run is under way: the kit holds one output name, so a
  // run under way that it was handed this name for may still write there.
  void removeName(Output& output);

  Services& services_;
  const WritesFile writesFile_;
  const GiveName giveName_;
  mutable std::mutex mutex_;
  std::optional<std::string> pagePath_;
  std::uint64_t nextRun_ = 0;
  std::map<std::uint64_t, Run> runs_;
  std::list<std::uint64_t> accepted_;  // awaiting results, in the order their starts returned
  std::list<bool> owed_;               // results that came before their start returned
  std::vector<std::shared_ptr<File>> files_;
  std::vector<std::shared_ptr<Output>> outputs_;  // every private name not yet gone
  std::vector<std::string> removed_;              // names removed while runs were under way
};

}  // namespace webshell::bridge
