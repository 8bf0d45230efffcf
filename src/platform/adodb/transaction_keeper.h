#pragma once
// The transaction of one open engine as the layer keeps it. Every engine
// keeps its transaction through one of these, so the rules are the same on
// all of them:
//
// - The nesting count always agrees with the engine's own state: after a
//   failure inside a transaction the engine is asked whether its transaction
//   is still open (the embedded engine's autocommit flag, the server's count).
// - A refused COMMIT is rolled back and its error reaches the caller, so
//   nothing of it waits to be committed by the next, unrelated transaction.
// - A ROLLBACK that is refused while the engine's transaction stays open is
//   owed: it is made again before anything else runs, and while it cannot be
//   made everything else fails with its error. Nothing ever runs on inside a
//   transaction an earlier failure left open.
// - A transaction the engine ended without being asked (a write that failed
//   inside it, a server that chose it as a deadlock victim, a lost link)
//   fails as a whole: until its caller ends it, every statement and every
//   BeginTrans is refused (native 3930), so nothing after the failure is
//   committed on its own; the caller's RollbackTrans then succeeds and its
//   CommitTrans fails.
#include <string>

#include "platform/adodb/engine.h"

namespace adodb::detail {

// What the keeper asks of its engine.
class TransactionEngine {
 public:
  virtual ~TransactionEngine() = default;
  // Opens the engine's own transaction (the keeper's count goes from 0 to 1).
  virtual void StartTransaction() = 0;
  // End the engine's own transaction; each throws EngineError when refused.
  virtual void CommitTransaction() = 0;
  virtual void RollbackTransaction() = 0;
  // Whether the engine's own transaction is still open, asked of the engine
  // itself. When it is not, the engine is left as it is outside
  // transactions (its autocommit on). Never throws: an engine that cannot be
  // asked (the link is gone) has no transaction left.
  virtual bool TransactionStillOpen() = 0;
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
  // RollbackTrans: undoes every level.
  void Rollback();

  // Before a statement runs: an owed rollback is made first, and a
  // transaction the engine ended refuses it.
  void BeforeStatement();
  // After a statement (or BeginTrans) failed: learns whether the engine's
  // transaction survived. Never throws.
  void AfterFailure() noexcept;
  // After a statement ran, for engines that answer at no cost: a transaction
  // the statement itself ended (a COMMIT the adapter does not see) is no
  // longer counted.
  void AfterSuccess() noexcept;

  // The connection closed or opened anew: no transaction.
  void Reset();

  int Level() const { return level_; }
  // A transaction the caller began has not been ended by the caller yet
  // (open, ended by the engine, or with its rollback owed).
  bool InTransaction() const { return level_ > 0 || ended_ || owed_; }

 private:
  void PayOwedRollback();
  [[noreturn]] void FailEnded(bool commit);

  TransactionEngine& engine_;
  int level_ = 0;
  // The engine ended the caller's transaction on its own.
  bool ended_ = false;
  // A refused rollback left the engine's transaction open.
  bool owed_ = false;
};

// An engine whose transaction is kept by a keeper: BeginTrans, CommitTrans,
// RollbackTrans and InTransaction go through it once the engine is open.
class KeptTransactionEngine : public Engine, protected TransactionEngine {
 public:
  void BeginTrans() override;
  void CommitTrans() override;
  void RollbackTrans() override;
  bool InTransaction() override;

 protected:
  // Throws EngineError when the engine is not open.
  virtual void EnsureOpen() = 0;

  TransactionKeeper transaccion_{*this};
};

}  // namespace adodb::detail
