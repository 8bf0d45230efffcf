#pragma once
// The fake engine of the tests, chosen by "PROVIDER=FAKE;Server=<name>;...".
// Each server name (any case; "" is a server too) is one scripted server:
// statements get the results or failures scripted for them, every statement
// and every open, close and transaction call is recorded, and the link can be
// lost (every call fails as a dropped network link until a reconnect
// succeeds) and reconnects can be made to fail. The server keeps its session's
// transaction as SQL Server does: what runs inside it is committed with it or
// undone with it, by a rollback, a lost link, or a failure that makes the
// server abort it (a deadlock victim); commits and rollbacks can be refused.
//
// Nothing registers the engine by itself: tests call RegisterFakeEngine().
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/adodb/engine.h"
#include "platform/basic/runtime_error.h"

namespace adodb {

// A scripted answer: the first rule whose text occurs in the statement
// (without regard to case; "" matches every statement) and still has uses
// left answers it.
struct FakeRule {
  std::string contains;
  std::optional<ResultSet> result;  // rows handed back
  long records_affected = -1;
  // A failure instead: the number raised and the diagnostics of the Errors
  // collection.
  std::optional<long> failure_number;
  std::vector<Diagnostic> failure;
  int uses = -1;  // how many statements it answers; -1 = every one
  // The failure also rolls back the session's transaction on the server.
  bool ends_transaction = false;
};

class FakeServer {
 public:
  // Rows for statements containing `contains`.
  FakeServer& OnStatement(std::string contains, ResultSet result, int uses = -1);
  // A statement that changes `records` rows.
  FakeServer& OnStatementAffecting(std::string contains, long records, int uses = -1);
  // A failing statement.
  FakeServer& FailStatement(std::string contains, long number, Diagnostic diagnostic,
                            int uses = -1);
  FakeServer& FailStatement(std::string contains, long number, std::vector<Diagnostic> diagnostics,
                            int uses = -1);
  // A failing statement after which the server has rolled the session's
  // transaction back (a deadlock victim, 1205).
  FakeServer& FailStatementEndingTransaction(std::string contains, long number,
                                             Diagnostic diagnostic, int uses = -1);
  // The next `count` commits (or rollbacks) are refused with `diagnostic`;
  // the transaction stays open on the server.
  void FailCommits(int count, Diagnostic diagnostic);
  void FailRollbacks(int count, Diagnostic diagnostic);

  // The link drops now: every call fails with SQL state 08S01, native error
  // 11 and number -2147467259 until an open succeeds; the server undoes the
  // session's transaction.
  void LoseLink();
  // The next `count` questions for the session's transaction (the server's
  // count, asked after a failure inside one) cannot be answered.
  void FailTransactionQuestions(int count);
  // While set, the session is not given up while its transaction is open
  // (as a driver that refuses to disconnect then): dropping the session
  // fails, and a close leaves the transaction open on the server, neither
  // committed nor undone.
  void RefuseDisconnects(bool refuse) { refuse_disconnects_ = refuse; }
  bool LinkLost() const { return link_lost_; }
  // The next `count` opens fail (-1: every open until told otherwise; 0 stops
  // failing). By default they fail as an unreachable server does.
  void FailOpens(int count, long number = basic::err::kUnspecified,
                 std::optional<Diagnostic> diagnostic = std::nullopt);

  // The catalogue lists (adSchemaTables 20, adSchemaColumns 4) the engine
  // gives, filtered by the TABLE_NAME / COLUMN_NAME restrictions.
  void SetSchema(long schema, ResultSet rows);

  // What the engine received, in order: statements as sent, and the calls
  // "Open", "Close", "BeginTrans", "CommitTrans", "RollbackTrans", "Schema",
  // "DropSession" (the engine gave its session up: the link is then lost),
  // "DropSession refused" (RefuseDisconnects).
  const std::vector<std::string>& Statements() const { return statements_; }
  const std::vector<std::string>& Calls() const { return calls_; }
  // The statements the server holds as done, as another session would see
  // them: those run outside a transaction, and those of committed ones.
  const std::vector<std::string>& Committed() const { return committed_; }
  // The session has a transaction open on the server.
  bool TransactionOpen() const { return open_transaction_ && !link_lost_; }

  // Successful opens, and the request of the last attempted open.
  int Opens() const { return opens_; }
  int OpenAttempts() const { return open_attempts_; }
  const OpenRequest& LastOpen() const { return last_open_; }

  // Forgets the script, the records and the link state.
  void Reset();

  // Used by the engine.
  void Open(const OpenRequest& request);
  void Close();
  Outcome Execute(const std::string& sql);
  void Begin();
  void Commit();
  void Rollback();
  ResultSet Schema(long schema, const std::vector<basic::Variant>& restrictions);
  // Whether the session's transaction is open; nullopt when the question
  // fails (FailTransactionQuestions).
  std::optional<bool> AskTransaction();
  // False when refused (RefuseDisconnects).
  bool DropSession();

 private:
  void CheckLink() const;
  void EndTransaction(bool commit);
  void EndTransactionCall(const char* call, bool commit);

  std::vector<FakeRule> rules_;
  std::vector<std::string> statements_;
  std::vector<std::string> calls_;
  std::vector<std::pair<long, ResultSet>> schemas_;
  bool link_lost_ = false;
  int failing_opens_ = 0;
  long open_failure_number_ = basic::err::kUnspecified;
  std::optional<Diagnostic> open_failure_;
  int opens_ = 0;
  int open_attempts_ = 0;
  OpenRequest last_open_;
  bool open_transaction_ = false;
  std::vector<std::string> pending_;  // run inside the open transaction
  std::vector<std::string> committed_;
  int failing_commits_ = 0;
  int failing_rollbacks_ = 0;
  int failing_questions_ = 0;
  bool refuse_disconnects_ = false;
  Diagnostic commit_failure_;
  Diagnostic rollback_failure_;
};

// The scripted server of that name (created on first use).
FakeServer& GetFakeServer(const std::string& name = "");
// Resets every fake server.
void ResetFakeServers();
// Registers the engine "fake" (doing it again changes nothing).
void RegisterFakeEngine();
// A new fake engine (to register it under another name as well).
std::unique_ptr<Engine> CreateFakeEngine();

// A result set; each column's ADO type is taken from its first value that is
// neither Null nor Empty (text when there is none).
ResultSet FakeResult(std::vector<std::string> columns,
                     std::vector<std::vector<basic::Variant>> rows = {});

// The diagnostic of a dropped link (08S01, native 11).
Diagnostic FakeLinkLostDiagnostic();

}  // namespace adodb
