#pragma once
// The seams through which the program reaches the machine: clock, host
// identity, process end, the flush to disk, and the yield to the message
// loop. Production uses the system's; tests install their own.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/basic/date.h"

namespace basic {

class Clock {
 public:
  virtual ~Clock() = default;
  // Local date and time of this machine.
  virtual Date Now() = 0;
  // Milliseconds of a monotonic clock (never goes back, unaffected by clock changes).
  virtual int64_t MonotonicMs() = 0;
  // Waits `ms` milliseconds: the nap between two attempts of something that
  // is waited for (another program's lock, a refused rollback). The system's
  // clock sleeps; a test's clock may move itself on instead.
  virtual void SleepMs(int64_t ms);
};

class Host {
 public:
  virtual ~Host() = default;
  virtual std::string ComputerName() = 0;
  virtual std::string UserName() = 0;
  // Nullopt when the variable is not set.
  virtual std::optional<std::string> Env(const std::string& name) = 0;
  // The folder of the running executable.
  virtual std::string ProgramFolder() = 0;
  virtual std::string ExecutableName() = 0;
};

// Thrown by EndProgram when the installed process seam returns (tests): it
// unwinds to the test, as the original's End stopped everything.
struct ProgramEnded {
  int code;
};

// What became of a target handed to the desktop's opener.
class Opening {
 public:
  virtual ~Opening() = default;
  // The opener's exit status once it has ended: 0 when it handed the target
  // to a program, else its error (128 + the signal when a signal ended it);
  // nullopt while it still runs (it may run the program it started until that
  // program ends). Never waits.
  virtual std::optional<int> ExitStatus() = 0;
};

class Process {
 public:
  virtual ~Process() = default;
  // Ends the program. The system's implementation does not return.
  virtual void End(int code) = 0;
  // Hands a web address (http or https) or a document (an absolute path) to
  // the desktop's program for it, without waiting; nullptr when nothing was
  // started. The system's implementation starts the desktop's opener and
  // refuses anything else; a double that does not override it opens nothing.
  // An Opening dropped before its opener ended leaves it to end by itself.
  virtual std::unique_ptr<Opening> Open(const std::string& target);
};

class Disk {
 public:
  virtual ~Disk() = default;
  // Flushes what was written to `fd`, open on `path` (a folder when
  // `folder`: the names it holds), to the disk. Returns 0 or the error
  // number. The system's implementation is fsync; it may be called from
  // several threads at once.
  virtual int Sync(int fd, const std::string& path, bool folder);
  // Gives the file `from` the name `to` only while no file has that name:
  // 0, EEXIST when one has, or the error number (EINVAL, ENOSYS or
  // EOPNOTSUPP where the file system cannot do it in one step, as on many
  // shares). The system's implementation is renameat2 with RENAME_NOREPLACE.
  virtual int RenameNoReplace(const std::string& from, const std::string& to);
  // Called where such a rename is made in two steps instead, between them:
  // `to` is claimed and `from` does not stand under it yet. The system's
  // implementation does nothing; a test may end the process here, as a kill
  // would.
  virtual void BetweenRenameSteps(const std::string& from, const std::string& to);
  // Called once a folder that the program opened for files of its own has
  // been checked on its descriptor, before anything is written into it. The
  // system's implementation does nothing; a test may change here what stands
  // under the folder's path, as another user could.
  virtual void FolderChecked(const std::string& folder);
  // Takes the exclusive lock of `fd`, open on `path`, without waiting: 0,
  // EWOULDBLOCK while another holds it, or the error number of a file
  // system that keeps no locks (ENOLCK, EOPNOTSUPP, as on a share without a
  // lock manager). The system's implementation is flock.
  virtual int Lock(int fd, const std::string& path);
};

Clock& GetClock();
Host& GetHost();
Process& GetProcess();
Disk& GetDisk();
// nullptr restores the system's implementation. The caller keeps ownership.
void SetClock(Clock* clock);
void SetHost(Host* host);
void SetProcess(Process* process);
void SetDisk(Disk* disk);

// The original's End: asks the process seam to end the program; when the seam
// returns (tests), throws ProgramEnded.
[[noreturn]] void EndProgram(int code = 0);

// The original's DoEvents: lets the message loop run. The UI layer installs
// the real one; without it, a no-op.
void DoEvents();
void SetEventYield(std::function<void()> yield);

}  // namespace basic
