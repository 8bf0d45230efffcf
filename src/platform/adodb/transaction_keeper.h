#pragma once
// The transaction of one open engine as the layer keeps it. Every engine
// keeps its transaction through one of these, so the rules are the same on
// all of them:
//
// - The nesting count always agrees with the engine's own state: after a
//   failure inside a transaction the engine is asked whether its transaction
//   is still open (the embedded engine's autocommit flag, the server's count).
//   An engine that cannot tell is in doubt: its transaction is rolled back
//   (and its session dropped when even that is refused); a doubt is never
//   taken for a transaction that ended.
// - A refused COMMIT is rolled back and its error reaches the caller, so
//   nothing of it waits to be committed by the next, unrelated transaction.
// - A ROLLBACK that is refused while the engine's transaction stays open is
//   asked again, for up to the lock time-out, before the call returns; then
//   the engine drops its session, which undoes the transaction. Only when
//   even that is impossible (a driver that refuses to disconnect while its
//   transaction is open) is the rollback owed: it is made again before
//   anything else runs, and while it cannot be made everything else fails.
//   Its error then says what is true: the work was not committed, it may
//   still be held by the server, and so are its locks, until the server ends
//   the session; never that it was undone. Nothing ever runs on inside a
//   transaction an earlier failure left open, and no caller is told anything
//   while one holds its locks without being told that too.
// - A transaction the engine ended without being asked (a write that failed
//   inside it, a trigger, a server that chose it as a deadlock victim, a lost
//   link) fails as a whole: until its callers end it, every statement and
//   every BeginTrans is refused (native 3930), so nothing after the failure
//   is committed on its own. Every level keeps its depth: a nested level's
//   RollbackTrans only closes that level and its CommitTrans fails, and the
//   end is left to the outermost caller (its RollbackTrans then succeeds and
//   its CommitTrans fails).
// - A nested level ends only itself: its CommitTrans just closes it, and its
//   RollbackTrans undoes the whole transaction at once (no lock is held for
//   the caller's sake) but leaves it to the callers who began it, as a
//   transaction that failed as a whole (above). A routine never ends a
//   transaction it did not begin, nor lets its caller's statements run on
//   outside it.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/adodb/engine.h"

namespace adodb::detail {

// The engine's own transaction, as the engine itself tells it.
enum class TransactionState {
  kOpen,
  // Ended: the engine is as outside transactions (its autocommit on).
  kEnded,
  // The engine could not be asked (the question itself failed).
  kUnknown,
};

// Milliseconds of the `attempt`-th nap (from 0) while something is waited
// for: short ones first, then a tenth of a second.
int64_t NapMs(int attempt);

// What the keeper asks of its engine.
class TransactionEngine {
 public:
  virtual ~TransactionEngine() = default;
  // Opens the engine's own transaction (the keeper's count goes from 0 to 1).
  virtual void StartTransaction() = 0;
  // End the engine's own transaction; each throws EngineError when refused.
  virtual void CommitTransaction() = 0;
  virtual void RollbackTransaction() = 0;
  // The engine's own transaction, asked of the engine itself. Never throws:
  // an engine whose link is gone has no transaction left (kEnded).
  virtual TransactionState AskTransaction() = 0;
  // Ends the session with the database, which undoes its open transaction
  // without committing anything of it. The embedded engine opens its file
  // again at once; a server's connection fails every later call as a lost
  // link until it is opened again. False when the engine cannot, and its
  // transaction is still open.
  virtual bool DropSession() = 0;
  // A COMMIT (`commit`) or ROLLBACK without any transaction: the engine's
  // own error.
  [[noreturn]] virtual void FailWithoutTransaction(bool commit) = 0;
  // The source of the keeper's own diagnostics.
  virtual std::string TransactionSource() const = 0;
};

class TransactionKeeper {
 public:
  explicit TransactionKeeper(TransactionEngine& engine) : engine_(engine) {}

  // BeginTrans: nests when a transaction is open.
  void Begin();
  // CommitTrans: a nested one only closes its level.
  void Commit();
  // RollbackTrans: undoes every level (see above for a nested one).
  void Rollback();

  // Before a statement runs: an owed rollback is made first, and a
  // transaction the engine ended refuses it.
  void BeforeStatement();
  // After a statement (or BeginTrans) failed: learns whether the engine's
  // transaction survived.
  void AfterFailure();
  // After a statement ran, for engines that answer at no cost: a transaction
  // the statement itself ended (a COMMIT the adapter does not see) is no
  // longer counted.
  void AfterSuccess();

  // Before the engine closes: a transaction its callers did not end is
  // rolled back (asked again within the lock time-out, its session dropped
  // when refused). Throws the owed rollback's error, and keeps everything as
  // it was, when nothing could end it: the engine must then not let its
  // session commit it.
  void EndBeforeClose();
  // The connection closed or opened anew: no transaction.
  void Reset();

  // How long a refused rollback is asked again: the lock time-out.
  void SetLockTimeout(long seconds);

  int Level() const { return level_; }
  // A transaction the caller began has not been ended by the caller yet
  // (open, ended by the engine, or with its rollback owed).
  bool InTransaction() const { return level_ > 0 || owed_; }
  // A refused rollback is owed: the engine's transaction is still open.
  bool RollbackOwed() const { return owed_; }

 private:
  // Rolls the engine's transaction back, asking again while it is refused
  // and open (or in doubt) for up to the lock time-out, then dropping the
  // session. Leaves owed_ set only when the transaction is still open after
  // all that, and then returns the error that says so (Retained); otherwise
  // the last refusal, unless an attempt succeeded.
  std::optional<EngineError> Undo();
  void PayOwedRollback();
  [[noreturn]] void FailEnded(bool commit);
  // The error of a transaction that could not be undone, followed by the
  // diagnostics of `cause`.
  EngineError Retained(const EngineError& cause) const;

  TransactionEngine& engine_;
  // Levels the callers began and have not ended yet.
  int level_ = 0;
  // The transaction of those levels is over: the engine ended it on its own,
  // or a level undid it (never set without a level).
  bool ended_ = false;
  // A refused rollback left the engine's transaction open.
  bool owed_ = false;
  int64_t wait_ms_ = kLockTimeoutDefault * 1000;
};

// An engine whose transaction is kept by a keeper: BeginTrans, CommitTrans,
// RollbackTrans and InTransaction go through it once the engine is open, and
// the lock time-out reaches it.
class KeptTransactionEngine : public Engine, protected TransactionEngine {
 public:
  void BeginTrans() override;
  void CommitTrans() override;
  void RollbackTrans() override;
  bool InTransaction() override;
  bool RollbackOwed() override;
  void EndBeforeClose() override;
  void SetLockTimeout(long seconds) override;

 protected:
  // Throws EngineError when the engine is not open.
  virtual void EnsureOpen() = 0;

  TransactionKeeper transaccion_{*this};
};

}  // namespace adodb::detail
