// How processing runs share the files that their outputs go to: every rule by which the runs take
// their places among a file's writers, and by which a shared file is settled, lives here.
//
// Places. A run's share of a file is a turn in the file's path queue (platform/path_holds.h): a
// start into a file asks for one, a change of the output's settings joins every run under way to
// the file named then, a result settles a run, and the services' going drops what is left. A start
// into a file whose turn the service's runs hold goes to the kit at once, which answers it, busy or
// not. A start or a join that finds the file held or asked for by another writer takes a turn of
// its own at the end of the queue; it shares the service's last asked turn only while no writer
// waits behind that turn, so that nothing here is served before a writer that asked earlier.
// A join shares a turn the runs hold only while no writer waits behind it.
//
// Settling. The image-out names no run: a result settles the run whose start the kit accepted
// first, by the order in which the starts returned accepted; a result that comes while no accepted
// run is left, its start still inside the kit, settles the next start to return accepted. The
// service sees a held file only as a start into it goes to the kit and returns and as each result
// comes, and counts what has appeared there since it last looked: an output that appears while
// starts into the file are inside the kit is theirs, or the output of the run whose result comes;
// one that appears at another time may be the output of any run under way that holds or awaits the
// file, since a kit may write between its calls. A run known to have left another output alone is
// not counted for it, the kit writing one output a run. An output stays at the path until a start
// into the file goes to the kit, or while a run under way other than its own may write over it.
// When a turn's runs have ended, the file gets the latest output that a run answered success, or a
// run still waiting for a later turn, may have left; failing that, the file from before the turn
// comes back. A success that left nothing takes nothing, and a failure removes no output that a
// success may have left.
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
#include "webshellplugin/platform/files.h"
#include "webshellplugin/platform/path_holds.h"

namespace webshell::bridge {

class OutputShares {
 private:
  struct File;
  struct Turn;
  using Share = std::pair<std::shared_ptr<File>, std::shared_ptr<Turn>>;

 public:
  // A run entered for a start that is about to go to the kit; it keeps the start's file held until
  // it goes, which is once the start has been answered.
  class Entry {
   public:
    Entry() = default;
    Entry(Entry&& other) noexcept;
    Entry& operator=(Entry&&) = delete;
    // A start that never returned (it threw) ends as refused.
    ~Entry();
    // The kit's answer to the start.
    void returned(bool accepted);
    // The services went while the kit had the start: nothing is touched as it returns.
    void forget() { shares_ = nullptr; }

   private:
    friend class OutputShares;
    Entry(OutputShares* shares, std::uint64_t run, std::optional<Share> share)
        : shares_(shares), run_(run), share_(std::move(share)) {}
    OutputShares* shares_ = nullptr;
    std::uint64_t run_ = 0;
    std::optional<Share> share_;
    // A refused run's files, held until the refusal has been answered.
    std::vector<Share> refused_;
    bool returned_ = false;
  };

  // The files of a settled run, held while its result is being delivered.
  class Uses {
   public:
    Uses(OutputShares& shares, std::vector<Share> held) : shares_(shares), held_(std::move(held)) {}
    ~Uses();
    Uses(const Uses&) = delete;
    Uses& operator=(const Uses&) = delete;

   private:
    OutputShares& shares_;
    std::vector<Share> held_;
  };

  // What a start does once it may go to the kit: calls it, with the run entered.
  using StartWork = std::function<void(Entry, Presence::Visit&)>;
  // The file that the processor's settings name for its output, when it writes one.
  using NamedOutput = std::function<std::optional<std::string>()>;

  OutputShares(Services& services, NamedOutput namedOutput);
  // The services' going: the runs left end as failures, and every file is settled and let go.
  ~OutputShares();
  OutputShares(const OutputShares&) = delete;
  OutputShares& operator=(const OutputShares&) = delete;

  // A start asks for the file named now. `work` runs on this thread when it may go at once, else
  // as a background block once its turn comes, `failed` being told should that block throw.
  void ask(StartWork work, BlockFailure failed, Presence::Visit& visit);
  // The output's settings changed: each run under way joins the file they name now.
  void join();
  // A result came; its run's files stay held while it is delivered.
  [[nodiscard]] Uses settle(bool succeeded);
  // Whether an accepted run awaits its result.
  bool underWay() const;

 private:
  struct WaitingStart {
    StartWork work;
    BlockFailure failed;
  };
  // An output that appeared at a held file, and the runs that may have left it. It stays at the
  // path until a start goes to the kit, or while no run under way but its own may write there.
  struct Output {
    platform::SetAsideFile file;
    bool lying = true;  // at the path still
    std::vector<std::uint64_t> writers;
  };
  // One place of the service's in a file's path queue.
  struct Turn {
    platform::PathHold hold;
    bool granted = false;
    bool queued = false;    // asked for in the path's queue
    bool open = false;      // the file from before it has been set aside, or found to stay
    bool oldStays = false;  // that file could not be set aside and lies at the path still
    std::vector<WaitingStart> starts;
    std::vector<std::uint64_t> runs;  // that hold it, or will as it comes
    // Starts waiting for it or not yet answered, and results being delivered.
    int uses = 0;
  };
  struct File {
    std::string key;                         // the path as its writers know it (`canonicalPath`)
    std::string path;                        // as the settings spelled it
    std::list<std::shared_ptr<Turn>> turns;  // in the order asked; only the first may be granted
    std::vector<Output> outputs;             // of the granted turn, in the order they appeared
  };
  enum class State { Inside, Accepted, Ended };
  struct Run {
    State state = State::Inside;
    bool succeeded = false;
    std::vector<Share> shares;
  };

  void route(WaitingStart start, Presence::Visit& visit, std::shared_ptr<Turn> granted);
  void askFor(const std::shared_ptr<File>& file, const std::shared_ptr<Turn>& turn);
  void grant(const std::shared_ptr<File>& file, const std::shared_ptr<Turn>& turn,
             platform::PathHold hold);

  // These under `mutex_`.
  std::shared_ptr<File> fileFor(const std::string& key, const std::string& path);
  static Turn* grantedTurn(const File& file);
  // The service's last asked turn, while no writer waits behind it in the path's queue.
  static std::shared_ptr<Turn> lastTurnAlone(const File& file);
  // Sets aside the file from before the turn; throws when that fails.
  static void openTurn(Turn& turn);
  // Opens the turn for runs that joined it: a file that cannot be set aside stays, noted as such,
  // and the turn is theirs all the same.
  static void openForJoiners(Turn& turn);
  std::uint64_t enter(const std::optional<Share>& share);
  void attach(std::uint64_t run, const Share& share);
  // Notes what appeared at each held file since the last look, counting it for the runs that may
  // have left it, and sets it aside where another run may yet write there, or, for `clearing`,
  // because a start into it goes to the kit (a failure to set it aside then throws). `ending` is
  // the run whose end the look precedes.
  void look(std::optional<std::uint64_t> ending = std::nullopt, const File* clearing = nullptr);
  std::vector<std::uint64_t> mayHaveWritten(const File& file,
                                            std::optional<std::uint64_t> ending) const;
  // Whether a run under way, but for the one whose end the look precedes, may write over it.
  bool mayWriteOver(const File& file, const Output& output,
                    std::optional<std::uint64_t> ending) const;
  // A run that alone can have left one output is not counted for another.
  void narrowWriters();
  void end(std::uint64_t run, bool succeeded);
  bool keepsFile(const Output& output) const;
  void letGo(const Share& share);
  void letGoLocked(const Share& share);
  // Settles the turn once its runs have ended, and lets it go once nothing keeps it.
  void finishIfDone(const std::shared_ptr<File>& file, const std::shared_ptr<Turn>& turn);
  void settleTurn(File& file, Turn& turn);
  void release(const std::shared_ptr<File>& file, const std::shared_ptr<Turn>& turn);

  Services& services_;
  const NamedOutput namedOutput_;
  mutable std::mutex mutex_;
  std::uint64_t nextRun_ = 0;
  std::map<std::uint64_t, Run> runs_;
  std::list<std::uint64_t> accepted_;  // awaiting results, in the order their starts returned
  std::list<bool> owed_;               // results that came before their start returned
  std::uint64_t changes_ = 0;          // of the output's settings, so far
  std::vector<std::shared_ptr<File>> files_;
};

}  // namespace webshell::bridge
