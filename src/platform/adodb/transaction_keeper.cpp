#include "platform/adodb/transaction_keeper.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <vector>

#include "platform/adodb/errors.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/seams.h"

namespace adodb::detail {

namespace {

// SQL Server's number for a transaction that can no longer do anything but
// be rolled back.
constexpr long kNativeTransaccionAnulada = 3930;

}  // namespace

int64_t NapMs(int attempt) {
  static constexpr int64_t kSiestas[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50};
  return attempt >= 0 && attempt < static_cast<int>(std::size(kSiestas)) ? kSiestas[attempt] : 100;
}

std::optional<EngineError> TransactionKeeper::Undo() {
  // Measured by the program's clock, napped through it; the machine's own
  // clock bounds it too (a test's clock may stand still).
  basic::Clock& reloj = basic::GetClock();
  std::optional<EngineError> rechazo;
  int64_t desde = 0;
  std::chrono::steady_clock::time_point desdeReal;
  for (int vez = 0;; ++vez) {
    try {
      engine_.RollbackTransaction();
      owed_ = false;
      return std::nullopt;
    } catch (const EngineError& e) {
      rechazo = e;
    }
    // Refused: nothing is owed when the transaction is gone anyway (a lost
    // link); open, or in doubt, it is asked again.
    if (engine_.AskTransaction() == TransactionState::kEnded) {
      owed_ = false;
      return rechazo;
    }
    const int64_t ahora = reloj.MonotonicMs();
    const auto ahoraReal = std::chrono::steady_clock::now();
    if (vez == 0) {
      desde = ahora;
      desdeReal = ahoraReal;
    }
    const int64_t resta = wait_ms_ - (ahora - desde);
    if (resta <= 0 || ahoraReal - desdeReal >= std::chrono::milliseconds(wait_ms_)) break;
    reloj.SleepMs(std::min(NapMs(vez), resta));
  }
  // Still refused after the wait: the session goes, and the transaction
  // with it. Only an engine that cannot even do that still owes it, and
  // says so.
  owed_ = !engine_.DropSession();
  if (owed_) return Retained(*rechazo);
  return rechazo;
}

EngineError TransactionKeeper::Retained(const EngineError& cause) const {
  std::vector<Diagnostic> diagnosticos{
      Diagnostic{"25000", 0, kTextoTransaccionRetenida, engine_.TransactionSource()}};
  for (const Diagnostic& d : cause.Diagnostics()) {
    if (d.description != kTextoTransaccionRetenida) diagnosticos.push_back(d);
  }
  return EngineError(basic::err::kCommandError, std::move(diagnosticos));
}

void TransactionKeeper::PayOwedRollback() {
  if (!owed_) return;
  const std::optional<EngineError> rechazo = Undo();
  if (owed_) throw *rechazo;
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
  if (level_ == 0 && !owed_) engine_.FailWithoutTransaction(true);
  if (owed_) {
    // The caller's transaction was to be undone: it is, and nothing commits.
    PayOwedRollback();
    if (level_ == 0) FailEnded(true);
  }
  if (ended_) {
    // This level ends, failed; the levels above it still see the
    // transaction as failed until their own end.
    ended_ = --level_ > 0;
    FailEnded(true);
  }
  if (level_ > 1) {
    --level_;
    return;
  }
  try {
    engine_.CommitTransaction();
  } catch (const EngineError& refused) {
    const EngineError error = refused;
    level_ = 0;
    Undo();
    if (owed_) throw Retained(error);
    throw error;
  }
  level_ = 0;
}

void TransactionKeeper::Rollback() {
  if (level_ == 0 && !owed_) engine_.FailWithoutTransaction(false);
  if (level_ > 0) {
    --level_;
    const bool undone = ended_;
    // A nested level's rollback leaves the transaction to whoever began it,
    // as one that failed as a whole.
    ended_ = level_ > 0;
    if (undone && !owed_) return;
  }
  const std::optional<EngineError> rechazo = Undo();
  if (rechazo) throw *rechazo;
}

void TransactionKeeper::AfterFailure() {
  if (level_ == 0 || owed_ || ended_) return;
  switch (engine_.AskTransaction()) {
    case TransactionState::kOpen:
      return;
    case TransactionState::kEnded:
      ended_ = true;
      return;
    case TransactionState::kUnknown:
      // A doubt is never taken for an ended transaction, nor for an open
      // one: it is rolled back.
      ended_ = true;
      Undo();
      return;
  }
}

void TransactionKeeper::AfterSuccess() {
  if (level_ > 0 && !owed_ && !ended_ && engine_.AskTransaction() == TransactionState::kEnded)
    level_ = 0;
}

void TransactionKeeper::EndBeforeClose() {
  if (owed_ || (level_ > 0 && !ended_)) {
    // Left open by its callers: it ends as failed, whatever happens now.
    ended_ = level_ > 0;
    const std::optional<EngineError> rechazo = Undo();
    if (owed_) throw *rechazo;
  }
  Reset();
}

void TransactionKeeper::Reset() {
  level_ = 0;
  ended_ = false;
  owed_ = false;
}

void TransactionKeeper::SetLockTimeout(long seconds) {
  wait_ms_ = std::clamp<long>(seconds, 0, 600) * int64_t{1000};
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

bool KeptTransactionEngine::RollbackOwed() { return transaccion_.RollbackOwed(); }

void KeptTransactionEngine::EndBeforeClose() { transaccion_.EndBeforeClose(); }

void KeptTransactionEngine::SetLockTimeout(long seconds) { transaccion_.SetLockTimeout(seconds); }

}  // namespace adodb::detail
