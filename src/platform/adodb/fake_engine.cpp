// The fake engine: scripted servers for tests.
#include "platform/adodb/fake_engine.h"

#include <map>

#include "platform/adodb/constants.h"
#include "platform/adodb/transaction_keeper.h"
#include "platform/basic/text.h"

namespace adodb {

namespace {

// Names the OLE DB provider as the source, so a test sees in the Errors collection what a real SQL
// Server failure would show.
const char* const kFakeSource = "Microsoft OLE DB Provider for SQL Server";

Diagnostic UnreachableDiagnostic() {
  return Diagnostic{"08001", 17,
                    "[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not exist "
                    "or access denied.",
                    kFakeSource};
}

// An empty part is found at position 0, which is how a rule with the text "" matches every
// statement.
bool ContainsNoCase(const std::string& text, const std::string& part) {
  return basic::ToUpper(text).find(basic::ToUpper(part)) != std::string::npos;
}

// Covers the kinds with an ADO type of their own; the rest, strings included, count as text.
int AdoTypeOf(const basic::Variant& value) {
  switch (value.Type()) {
    case basic::VarType::Integer:
      return adSmallInt;
    case basic::VarType::Long:
      return adInteger;
    case basic::VarType::LongLong:
      return adBigInt;
    case basic::VarType::Double:
      return adDouble;
    case basic::VarType::Currency:
      return adCurrency;
    case basic::VarType::Date:
      return adDBTimeStamp;
    case basic::VarType::Boolean:
      return adBoolean;
    default:
      return adVarChar;
  }
}

// The map is built on first use and never destroyed, so it stays valid while other static objects
// are torn down. A std::map does not move its entries when it grows, so the pointers that engines
// keep to their servers survive new names being added.
std::map<std::string, FakeServer>& Servers() {
  static auto* servers = new std::map<std::string, FakeServer>();
  return *servers;
}

class FakeEngine : public detail::KeptTransactionEngine {
 public:
  // server_ is set only after the server accepted the open: a scripted failure throws first and
  // leaves the engine's pointer and its transaction keeper as they were.
  void Open(const OpenRequest& request) override {
    FakeServer& server = GetFakeServer(request.connection_string.Server());
    server.Open(request);
    server_ = &server;
    transaccion_.Reset();
    transaccion_.SetLockTimeout(request.lock_timeout);
  }
  // The engine forgets its server even when that server keeps the transaction (RefuseDisconnects).
  // A second Close records nothing, since the pointer is already null.
  void Close() override {
    if (server_) server_->Close();
    server_ = nullptr;
    transaccion_.Reset();
  }
  // The parameters and the last argument are ignored: rules see only the SQL text. The open check
  // stands outside the try, so a statement on a closed engine raises 08003 without involving the
  // transaction keeper. Failures of the keeper's own BeforeStatement and of the server both pass
  // through AfterFailure before the error is thrown on.
  Outcome Execute(const std::string& sql, const std::vector<basic::Variant>&, long) override {
    FakeServer& server = Server();
    try {
      transaccion_.BeforeStatement();
      return server.Execute(sql);
    } catch (const EngineError&) {
      transaccion_.AfterFailure();
      throw;
    }
  }
  ResultSet Schema(long schema, const std::vector<basic::Variant>& restrictions) override {
    return Server().Schema(schema, restrictions);
  }
  std::string DefaultDatabase() override { return default_database_; }
  void SetDefaultDatabase(const std::string& name) override { default_database_ = name; }

 private:
  // Every call that needs a session goes through here, so a closed engine raises an error instead
  // of following a null pointer. EnsureOpen uses it for that check alone.
  FakeServer& Server() {
    if (!server_) {
      throw EngineError(basic::err::kNoConnection,
                        Diagnostic{"08003", 0, "Connection not open", kFakeSource});
    }
    return *server_;
  }

  void EnsureOpen() override { Server(); }
  void StartTransaction() override { Server().Begin(); }
  void CommitTransaction() override { Server().Commit(); }
  void RollbackTransaction() override { Server().Rollback(); }
  // Keeps "cannot tell" apart from "ended": no server means ended, an unanswered question
  // (nullopt) means unknown, and otherwise the server's own flag decides.
  detail::TransactionState AskTransaction() override {
    if (server_ == nullptr) return detail::TransactionState::kEnded;
    const std::optional<bool> abierta = server_->AskTransaction();
    if (!abierta) return detail::TransactionState::kUnknown;
    return *abierta ? detail::TransactionState::kOpen : detail::TransactionState::kEnded;
  }
  // Without a server there is no session left to give up, which counts as success.
  bool DropSession() override { return server_ == nullptr || server_->DropSession(); }
  [[noreturn]] void FailWithoutTransaction(bool) override {
    throw EngineError(-2147168242,
                      Diagnostic{"25000", 0, "No hay ninguna transacción activa.", kFakeSource});
  }
  std::string TransactionSource() const override { return kFakeSource; }

  FakeServer* server_ = nullptr;
  std::string default_database_;
};

}  // namespace

Diagnostic FakeLinkLostDiagnostic() {
  return Diagnostic{"08S01", 11,
                    "[DBNETLIB][ConnectionWrite (send()).]General network error. "
                    "Check your network documentation.",
                    kFakeSource};
}

// Rules are tried in the order they were added, so a narrow rule must be scripted before a broader
// one that would also match. Returning the server lets calls be chained.
FakeServer& FakeServer::OnStatement(std::string contains, ResultSet result, int uses) {
  FakeRule rule;
  rule.contains = std::move(contains);
  rule.result = std::move(result);
  rule.uses = uses;
  rules_.push_back(std::move(rule));
  return *this;
}

FakeServer& FakeServer::OnStatementAffecting(std::string contains, long records, int uses) {
  FakeRule rule;
  rule.contains = std::move(contains);
  rule.records_affected = records;
  rule.uses = uses;
  rules_.push_back(std::move(rule));
  return *this;
}

FakeServer& FakeServer::FailStatement(std::string contains, long number, Diagnostic diagnostic,
                                      int uses) {
  // Wrapping the diagnostic in a vector selects the other overload; passing it on as it is would
  // call this one again without end.
  return FailStatement(std::move(contains), number, std::vector<Diagnostic>{std::move(diagnostic)},
                       uses);
}

FakeServer& FakeServer::FailStatementEndingTransaction(std::string contains, long number,
                                                       Diagnostic diagnostic, int uses) {
  FailStatement(std::move(contains), number, std::move(diagnostic), uses);
  // Relies on FailStatement having just appended its rule at the end of rules_.
  rules_.back().ends_transaction = true;
  return *this;
}

void FakeServer::FailCommits(int count, Diagnostic diagnostic) {
  failing_commits_ = count;
  commit_failure_ = std::move(diagnostic);
}

void FakeServer::FailRollbacks(int count, Diagnostic diagnostic) {
  failing_rollbacks_ = count;
  rollback_failure_ = std::move(diagnostic);
}

FakeServer& FakeServer::FailStatement(std::string contains, long number,
                                      std::vector<Diagnostic> diagnostics, int uses) {
  FakeRule rule;
  rule.contains = std::move(contains);
  rule.failure_number = number;
  rule.failure = std::move(diagnostics);
  rule.uses = uses;
  rules_.push_back(std::move(rule));
  return *this;
}

// Statements still pending are discarded here, at the moment of the loss, so a later reconnect
// cannot commit them.
void FakeServer::LoseLink() {
  link_lost_ = true;
  EndTransaction(false);
}

// Giving the session up is modelled as a lost link: later calls fail until the next successful
// Open. A refusal changes nothing but the call log.
bool FakeServer::DropSession() {
  if (refuse_disconnects_ && TransactionOpen()) {
    calls_.push_back("DropSession refused");
    return false;
  }
  calls_.push_back("DropSession");
  LoseLink();
  return true;
}

void FakeServer::FailTransactionQuestions(int count) { failing_questions_ = count; }

std::optional<bool> FakeServer::AskTransaction() {
  // A lost link is answered before the scripted failures are counted, so it uses none of them up:
  // its transaction has already been undone.
  if (link_lost_) return false;
  if (failing_questions_ > 0) {
    --failing_questions_;
    return std::nullopt;
  }
  return open_transaction_;
}

void FakeServer::FailOpens(int count, long number, std::optional<Diagnostic> diagnostic) {
  failing_opens_ = count;
  open_failure_number_ = number;
  open_failure_ = std::move(diagnostic);
}

// Replaces the list already held for this schema, so there is at most one entry for each schema
// number.
void FakeServer::SetSchema(long schema, ResultSet rows) {
  for (auto& entry : schemas_) {
    if (entry.first == schema) {
      entry.second = std::move(rows);
      return;
    }
  }
  schemas_.emplace_back(schema, std::move(rows));
}

// Assigning a fresh server clears every member but keeps the object's address, which open engines
// depend on.
void FakeServer::Reset() { *this = FakeServer(); }

void FakeServer::Open(const OpenRequest& request) {
  calls_.push_back("Open");
  ++open_attempts_;
  // The attempt and its request are recorded before a scripted failure can throw, so LastOpen and
  // OpenAttempts also cover opens that failed.
  last_open_ = request;
  // Only a positive count runs down: with 2, two opens fail and the third succeeds; with -1 the
  // count stays and opens go on failing. The link state is untouched on failure, so a lost link
  // stays lost.
  if (failing_opens_ != 0) {
    if (failing_opens_ > 0) --failing_opens_;
    throw EngineError(open_failure_number_, open_failure_.value_or(UnreachableDiagnostic()));
  }
  link_lost_ = false;
  EndTransaction(false);  // a new session
  ++opens_;
}

void FakeServer::Close() {
  calls_.push_back("Close");
  // Refused: the session stays behind, holding its transaction.
  if (refuse_disconnects_ && TransactionOpen()) return;
  EndTransaction(false);
}

// The one place where a transaction finishes. A commit moves the pending statements, in order,
// behind those already committed; otherwise they are dropped. With nothing pending it only clears
// the flag.
void FakeServer::EndTransaction(bool commit) {
  if (commit) committed_.insert(committed_.end(), pending_.begin(), pending_.end());
  pending_.clear();
  open_transaction_ = false;
}

void FakeServer::CheckLink() const {
  if (link_lost_) throw EngineError(basic::err::kUnspecified, FakeLinkLostDiagnostic());
}

Outcome FakeServer::Execute(const std::string& sql) {
  // Recorded before the link check, so Statements() also lists what was sent over a dead link or
  // failed by script.
  statements_.push_back(sql);
  CheckLink();
  for (FakeRule& rule : rules_) {
    // A used-up rule is skipped, not removed, so a later one can take over. With a rule for "FROM
    // T" with one use followed by an unlimited one, the first matching statement gets the first
    // answer and the next ones the second.
    if (rule.uses == 0 || !ContainsNoCase(sql, rule.contains)) continue;
    if (rule.uses > 0) --rule.uses;
    // A failing statement throws before it reaches pending_ or committed_, so it never appears as
    // done. Its use has been counted already.
    if (rule.failure_number) {
      if (rule.ends_transaction) EndTransaction(false);
      throw EngineError(*rule.failure_number, rule.failure);
    }
    (open_transaction_ ? pending_ : committed_).push_back(sql);
    Outcome outcome;
    // The result is copied, so the same rule can answer again.
    if (rule.result) outcome.results.push_back(*rule.result);
    outcome.records_affected = rule.records_affected;
    return outcome;
  }
  (open_transaction_ ? pending_ : committed_).push_back(sql);
  // A statement that no rule matches still succeeds, with a default outcome, so tests script only
  // the statements they care about.
  return Outcome{};
}

void FakeServer::Begin() {
  calls_.push_back("BeginTrans");
  CheckLink();
  open_transaction_ = true;
}

void FakeServer::Commit() { EndTransactionCall("CommitTrans", true); }

void FakeServer::Rollback() { EndTransactionCall("RollbackTrans", false); }

// The call is logged first, then the link is checked, then a scripted refusal is used up. A
// refusal throws before EndTransaction, so the transaction and its pending statements stay and the
// caller can try again.
void FakeServer::EndTransactionCall(const char* call, bool commit) {
  calls_.push_back(call);
  CheckLink();
  int& failing = commit ? failing_commits_ : failing_rollbacks_;
  if (failing > 0) {
    --failing;
    throw EngineError(basic::err::kUnspecified, commit ? commit_failure_ : rollback_failure_);
  }
  EndTransaction(commit);
}

ResultSet FakeServer::Schema(long schema, const std::vector<basic::Variant>& restrictions) {
  calls_.push_back("Schema");
  CheckLink();
  // Works on a copy, so filtering leaves the scripted list whole. A schema without a script gives
  // an empty result.
  ResultSet list;
  for (const auto& entry : schemas_) {
    if (entry.first == schema) list = entry.second;
  }
  // Restrictions by name: table (index 2) and, for columns, column (index 3).
  std::vector<std::pair<std::string, std::string>> filters;
  if (restrictions.size() > 2 && restrictions[2].IsString()) {
    filters.emplace_back("TABLE_NAME", restrictions[2].AsString());
  }
  if (schema == adSchemaColumns && restrictions.size() > 3 && restrictions[3].IsString()) {
    filters.emplace_back("COLUMN_NAME", restrictions[3].AsString());
  }
  for (const auto& [column, wanted] : filters) {
    size_t index = list.columns.size();
    for (size_t i = 0; i < list.columns.size(); ++i) {
      if (basic::EqualsNoCase(list.columns[i].name, column)) index = i;
    }
    // A list without the filter's column is left unfiltered; index equal to the column count means
    // "not found".
    if (index == list.columns.size()) continue;
    RowStore kept;
    for (size_t r = 0; r < list.rows.size(); ++r) {
      // Only text cells can match; rows with Null or another kind in that column are dropped.
      if (list.rows.IsText(r, index) && basic::EqualsNoCase(list.rows.TextAt(r, index), wanted)) {
        kept.push_back(list.rows.Row(r));
      }
    }
    list.rows = std::move(kept);
  }
  return list;
}

FakeServer& GetFakeServer(const std::string& name) {
  // Trimmed and upper-cased, " srv1 " and "SRV1" reach the same server. The lookup creates a
  // missing entry.
  return Servers()[basic::ToUpper(basic::Trim(name))];
}

void ResetFakeServers() {
  // In place: open connections keep pointing at their server.
  for (auto& entry : Servers()) entry.second.Reset();
}

std::unique_ptr<Engine> CreateFakeEngine() { return std::make_unique<FakeEngine>(); }

void RegisterFakeEngine() { RegisterEngine("fake", CreateFakeEngine); }

// Rows may be shorter than the column list: missing cells are skipped when the type is sought. A
// column holding Null and then a Long becomes adInteger with size 8; one with only Null stays
// adVarChar with size 255.
ResultSet FakeResult(std::vector<std::string> columns,
                     std::vector<std::vector<basic::Variant>> rows) {
  ResultSet result;
  for (size_t i = 0; i < columns.size(); ++i) {
    Column column;
    column.name = columns[i];
    column.type = adVarChar;
    for (const auto& row : rows) {
      if (i < row.size() && !row[i].IsNull() && !row[i].IsEmpty()) {
        column.type = AdoTypeOf(row[i]);
        break;
      }
    }
    column.defined_size = column.type == adVarChar ? 255 : 8;
    result.columns.push_back(std::move(column));
  }
  result.rows = rows;
  return result;
}

}  // namespace adodb
