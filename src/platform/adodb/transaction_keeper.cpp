#include "platform/adodb/transaction_keeper.h"

#include "platform/basic/runtime_error.h"

namespace adodb::detail {

namespace {

// SQL Server's number for a transaction that can no longer do anything but
// be rolled back.
constexpr long kNativeTransaccionAnulada = 3930;

}  // namespace

void TransactionKeeper::PayOwedRollback() {
  if (!owed_) return;
  try {
    engine_.RollbackTransaction();
  } catch (const EngineError&) {
    if (engine_.TransactionStillOpen()) throw;
  }
  owed_ = false;
  level_ = 0;
}

void TransactionKeeper::FailEnded(bool commit) {
  throw EngineError(basic::err::kCommandError,
                    Diagnostic{"25000", kNativeTransaccionAnulada,
                               commit ? "La transacción se deshizo por un error anterior y no se "
                                        "confirmó."
                                      : "La transacción se deshizo por un error anterior: no se "
                                        "ejecuta nada más en ella hasta deshacerla.",
                               engine_.TransactionSource()});
}

void TransactionKeeper::BeforeStatement() {
  PayOwedRollback();
  if (ended_) FailEnded(false);
}

void TransactionKeeper::Begin() {
  BeforeStatement();
  if (level_ == 0) engine_.StartTransaction();
  ++level_;
}

void TransactionKeeper::Commit() {
  if (owed_) {
    // The caller's transaction was to be undone: it is, and nothing commits.
    PayOwedRollback();
    FailEnded(true);
  }
  if (ended_) {
    ended_ = false;
    FailEnded(true);
  }
  if (level_ == 0) engine_.FailWithoutTransaction(true);
  if (level_ > 1) {
    --level_;
    return;
  }
  try {
    engine_.CommitTransaction();
  } catch (const EngineError& refused) {
    const EngineError error = refused;
    try {
      engine_.RollbackTransaction();
    } catch (const EngineError&) {
      owed_ = engine_.TransactionStillOpen();
    }
    if (!owed_) level_ = 0;
    throw error;
  }
  level_ = 0;
}

void TransactionKeeper::Rollback() {
  if (ended_ && !owed_) {
    // Undone already, by the engine.
    ended_ = false;
    level_ = 0;
    return;
  }
  if (level_ == 0 && !owed_) engine_.FailWithoutTransaction(false);
  ended_ = false;
  try {
    engine_.RollbackTransaction();
  } catch (const EngineError&) {
    owed_ = engine_.TransactionStillOpen();
    if (!owed_) level_ = 0;
    throw;
  }
  owed_ = false;
  level_ = 0;
}

void TransactionKeeper::AfterFailure() noexcept {
  if (level_ == 0 || owed_) return;
  if (!engine_.TransactionStillOpen()) {
    level_ = 0;
    ended_ = true;
  }
}

void TransactionKeeper::AfterSuccess() noexcept {
  if (level_ > 0 && !owed_ && !engine_.TransactionStillOpen()) level_ = 0;
}

void TransactionKeeper::Reset() {
  level_ = 0;
  ended_ = false;
  owed_ = false;
}

void KeptTransactionEngine::BeginTrans() {
  EnsureOpen();
  transaccion_.Begin();
}

void KeptTransactionEngine::CommitTrans() {
  EnsureOpen();
  transaccion_.Commit();
}

void KeptTransactionEngine::RollbackTrans() {
  EnsureOpen();
  transaccion_.Rollback();
}

bool KeptTransactionEngine::InTransaction() { return transaccion_.InTransaction(); }

}  // namespace adodb::detail
