/*
 * Holds the rows of a query result in memory, lets a caller walk and read them, and writes changes
 * back as SQL statements. Open runs the statement and hands its first result to OpenFromResult,
 * which resets the state, builds the fields and settles the table that changes go to. SetValueAt
 * and AddNew fill a buffer that Update turns into an UPDATE or INSERT; the Move methods call
 * Update first when an edit is pending. Deleted rows are marked and stay in the store, so row
 * positions stay stable and the cursor steps over them. Writing needs the shared connection core
 * to be open still.
 */
#include "platform/adodb/recordset.h"

#include <algorithm>
#include <cctype>

#include "platform/adodb/connection.h"
#include "platform/adodb/connection_core.h"
#include "platform/adodb/engine.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"

namespace adodb {
namespace {

constexpr const char* kSource = "ADODB.Recordset";

[[noreturn]] void RaiseNoCurrentRecord() {
  throw basic::RuntimeError(basic::err::kNoCurrentRecord,
                            "Either BOF or EOF is True, or the current record has been deleted. "
                            "Requested operation requires a current record.",
                            kSource);
}

[[noreturn]] void RaiseNotUpdatable() {
  throw basic::RuntimeError(kNotUpdatable,
                            "Current Recordset does not support updating. This may be a limitation "
                            "of the provider, or of the selected locktype.",
                            kSource);
}

// Open takes a text that passes as a bare table name. A blank fails the test, so "dbo.CLIENTES"
// passes and "SELECT 1" does not. Bytes from 0x80 up pass, which lets names with non-ASCII letters
// through.
bool IsIdentifier(const std::string& s) {
  if (s.empty()) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '.' || c == '[' || c == ']' || c == '@' ||
           c == '#' || u >= 0x80;
  });
}

// The one table a "SELECT ... FROM table [WHERE ...]" reads, "" otherwise.
std::string SingleTableOf(const std::string& source) {
  const std::string trimmed = basic::Trim(source);
  if (IsIdentifier(trimmed)) return trimmed;
  // Keywords are searched in the upper-case copy, but the name is cut from `trimmed` at the same
  // offsets, so ToUpper must keep the length of the text.
  const std::string upper = basic::ToUpper(trimmed);
  if (upper.find(" JOIN ") != std::string::npos || upper.find(" UNION") != std::string::npos)
    return "";
  auto from = upper.find(" FROM ");
  // A second FROM means a subquery or the like, where no single table can be named.
  if (from == std::string::npos || upper.find(" FROM ", from + 1) != std::string::npos) return "";
  // In "SELECT A FROM CLIENTES WHERE ID = 1" the match is at 8, so i becomes 14 and j stops at 22,
  // which gives "CLIENTES".
  size_t i = from + 6;
  while (i < trimmed.size() && trimmed[i] == ' ') ++i;
  size_t j = i;
  while (j < trimmed.size() && trimmed[j] != ' ' && trimmed[j] != ',' && trimmed[j] != '(' &&
         trimmed[j] != '\r' && trimmed[j] != '\n' && trimmed[j] != '\t')
    ++j;
  size_t k = j;
  while (k < trimmed.size() && trimmed[k] == ' ') ++k;
  if (k < trimmed.size() && trimmed[k] == ',') return "";
  return trimmed.substr(i, j - i);
}

// Brackets each dotted part by itself and keeps parts that already start with a bracket:
// "dbo.CLIENTES" and "[dbo].CLIENTES" both give "[dbo].[CLIENTES]".
std::string Bracket(const std::string& name) {
  std::string out;
  size_t start = 0;
  while (true) {
    size_t dot = name.find('.', start);
    std::string part =
        name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (!part.empty() && part.front() == '[') {
      out += part;
    } else {
      out += "[" + part + "]";
    }
    if (dot == std::string::npos) break;
    out += ".";
    start = dot + 1;
  }
  return out;
}

}  // namespace

struct Recordset::Impl {
  std::shared_ptr<detail::ConnectionCore> core;
  bool open = false;
  long cursor_type = adOpenForwardOnly;
  long lock_type = adLockReadOnly;
  std::string source;
  ResultSet data;
  // Runs parallel to data.rows: both must grow together, and `live` counts the false entries.
  std::vector<bool> deleted;
  long live = 0;  // rows not deleted
  long pos = 0;   // -1 = BOF, rows = EOF
  long edit_mode = adEditNone;
  // The row being edited, one value per column. It has meaning only while edit_mode is not
  // adEditNone; `pos` and the stored row stay as they were until Update succeeds.
  std::vector<basic::Variant> buffer;
  // Marks the buffer columns that were assigned; Update sends only these.
  std::vector<bool> touched;
  // An empty name makes the recordset read-only whatever its lock type.
  std::string table;  // where changes are written

  // The values of the current row that were asked for, taken out of the
  // flat rows once per row and column (a Field's Value is a reference to
  // one of them, good until the recordset moves to another row).
  mutable std::vector<basic::Variant> current;
  // A column's value in `current` is valid only when its stamp equals `stamp`. Entering a row
  // raises `stamp`, which makes the whole cache stale without clearing it.
  mutable std::vector<uint32_t> current_stamp;
  mutable uint32_t stamp = 0;
  mutable long current_pos = -2;
  // Where the current row's values start, known for the first `located`.
  mutable std::vector<RowStore::Cell> cells;
  mutable size_t located = 0;

  // Decodes a column on first request and serves it from the cache afterwards. The caller must
  // have checked HasCurrent, since EnterRow uses `pos` as a row index.
  const basic::Variant& Current(size_t column) const {
    if (current_pos != pos) EnterRow();
    if (current_stamp[column] != stamp) {
      current_stamp[column] = stamp;
      if (column >= data.rows.width()) {
        current[column] = basic::Variant();  // a scripted row shorter than its columns
      } else {
        // Cells are found by walking from the last known one. If column 3 is asked for first, only
        // cell 0 is known, so cells 1 to 3 are located here and `located` ends at 4.
        while (located <= column) {
          cells[located] = RowStore::Next(cells[located - 1]);
          ++located;
        }
        const RowStore::Cell next = RowStore::Read(cells[column], current[column]);
        // Reading a cell also yields the start of the next one. Keeping it means that columns read
        // from left to right need no separate walk.
        if (located == column + 1 && located < cells.size()) cells[located++] = next;
      }
    }
    return current[column];
  }
  void EnterRow() const {
    const size_t columns = data.columns.size();
    if (current.size() != columns) {
      current.assign(columns, basic::Variant());
      current_stamp.assign(columns, 0);
    }
    cells.resize(data.rows.width());
    located = 0;
    if (!cells.empty()) cells[located++] = data.rows.RowStart(static_cast<size_t>(pos));
    current_pos = pos;
    // Stamp 0 is kept for "not read yet". Without the refill, a stamp left from before the wrap
    // could match again and serve an old row's value.
    if (++stamp == 0) {  // after four thousand million rows: start the stamps again
      std::fill(current_stamp.begin(), current_stamp.end(), 0);
      stamp = 1;
    }
  }
  // No row has position -2, so the next read enters its row afresh. Call this whenever stored rows
  // are replaced while `pos` may stay the same.
  void InvalidateCurrent() { current_pos = -2; }

  long Rows() const { return static_cast<long>(data.rows.size()); }
  // After Delete the cursor still stands on the marked row, which no longer counts as current
  // until a move.
  bool HasCurrent() const { return pos >= 0 && pos < Rows() && !deleted[static_cast<size_t>(pos)]; }
  long LiveRows() const { return live; }
};

Recordset::Recordset() : s_(std::make_unique<Impl>()) {}
Recordset::~Recordset() = default;

void Recordset::Open(const std::string& source, Connection& connection, long cursor_type,
                     long lock_type, long options) {
  if (s_->open) detail::RaiseOpen(kSource);
  const auto& core = connection.Core();
  if (!core->IsOpen()) detail::RaiseNoConnection(kSource);
  core->RequireText(source);
  const std::string trimmed = basic::Trim(source);
  // An explicit table option is obeyed; with no option or an unknown one, a bare name is taken for
  // a table. Under other options such a name is run as it stands.
  const bool table =
      options == adCmdTable || options == adCmdTableDirect ||
      ((options == adOptionUnspecified || options == adCmdUnknown) && IsIdentifier(trimmed));
  const std::string sql = table ? "SELECT * FROM " + trimmed : source;
  Outcome outcome =
      core->Guard([&] { return core->engine->Execute(sql, {}, core->command_timeout); });
  if (outcome.results.empty()) return;  // the statement returned no rows: stays closed
  // The core is passed as a shared pointer, so the recordset keeps it alive on its own.
  OpenFromResult(std::move(outcome.results.front()), core, source);
  // These must follow OpenFromResult, which sets both back to forward-only and read-only.
  s_->cursor_type = cursor_type == adOpenUnspecified ? adOpenForwardOnly : cursor_type;
  s_->lock_type = lock_type == adLockUnspecified ? adLockReadOnly : lock_type;
}

void Recordset::OpenFromResult(ResultSet result, std::shared_ptr<detail::ConnectionCore> core,
                               const std::string& source) {
  auto& s = *s_;
  s.core = std::move(core);
  s.data = std::move(result);
  s.InvalidateCurrent();
  s.deleted.assign(s.data.rows.size(), false);
  s.live = s.Rows();
  s.source = source;
  s.open = true;
  // This also holds for an empty result: Bof and Eof test the live count first, so both are True
  // there.
  s.pos = 0;
  s.edit_mode = adEditNone;
  s.cursor_type = adOpenForwardOnly;
  s.lock_type = adLockReadOnly;
  fields_.items_.clear();
  for (size_t i = 0; i < s.data.columns.size(); ++i) {
    const Column& c = s.data.columns[i];
    fields_.items_.emplace_back(this, i, c.name, c.type, c.defined_size);
  }
  // The table changes are written to: the one base table of the columns, else the source's.
  s.table.clear();
  for (const auto& c : s.data.columns) {
    if (c.base_table.empty()) continue;
    if (s.table.empty()) {
      s.table = c.base_table;
    } else if (!basic::EqualsNoCase(s.table, c.base_table)) {
      // Columns from two different tables leave no single target. Returning here also skips the
      // fallback to the source text, so the recordset cannot be updated.
      s.table.clear();
      return;
    }
  }
  if (s.table.empty()) s.table = SingleTableOf(source);
}

void Recordset::Close() {
  if (!s_->open) detail::RaiseClosed(kSource);
  // A pending edit must first be ended with Update or CancelUpdate; closing does not drop it
  // silently.
  if (s_->edit_mode != adEditNone) {
    throw basic::RuntimeError(basic::err::kCloseDuringEdit,
                              "Operation is not allowed in this context.", kSource);
  }
  s_->open = false;
  s_->data = ResultSet{};
  s_->InvalidateCurrent();
  s_->deleted.clear();
  s_->live = 0;
  fields_.items_.clear();
}

long Recordset::State() const { return s_->open ? adStateOpen : adStateClosed; }
long Recordset::CursorType() const { return s_->cursor_type; }
long Recordset::LockType() const { return s_->lock_type; }
const std::string& Recordset::Source() const { return s_->source; }

bool Recordset::Bof() const {
  if (!s_->open) detail::RaiseClosed(kSource);
  return s_->LiveRows() == 0 || s_->pos < 0;
}

bool Recordset::Eof() const {
  if (!s_->open) detail::RaiseClosed(kSource);
  return s_->LiveRows() == 0 || s_->pos >= s_->Rows();
}

void Recordset::MoveFirst() {
  if (!s_->open) detail::RaiseClosed(kSource);
  // If saving the pending edit throws, the cursor has not moved yet.
  if (s_->edit_mode != adEditNone) Update();
  // With at least one live row, the loop below is sure to stop on one.
  if (s_->LiveRows() == 0) RaiseNoCurrentRecord();
  s_->pos = 0;
  while (s_->pos < s_->Rows() && s_->deleted[static_cast<size_t>(s_->pos)]) ++s_->pos;
}

void Recordset::MoveNext() {
  if (!s_->open) detail::RaiseClosed(kSource);
  if (s_->edit_mode != adEditNone) Update();
  // Tested after Update, because saving a new row puts the cursor on that row; the step then leads
  // from there to EOF.
  if (Eof()) RaiseNoCurrentRecord();
  // With rows 0 to 2 and row 1 deleted, a move from 0 passes 1 and lands on 2. Moving off a row
  // just deleted works the same way.
  ++s_->pos;
  while (s_->pos < s_->Rows() && s_->deleted[static_cast<size_t>(s_->pos)]) ++s_->pos;
}

void Recordset::MoveLast() {
  if (!s_->open) detail::RaiseClosed(kSource);
  if (s_->edit_mode != adEditNone) Update();
  if (s_->LiveRows() == 0) RaiseNoCurrentRecord();
  s_->pos = s_->Rows() - 1;
  while (s_->pos > 0 && s_->deleted[static_cast<size_t>(s_->pos)]) --s_->pos;
}

long Recordset::RecordCount() const {
  if (!s_->open) detail::RaiseClosed(kSource);
  return s_->LiveRows();
}

adodb::Fields& Recordset::Fields() {
  if (!s_->open) detail::RaiseClosed(kSource);
  return fields_;
}

long Recordset::EditMode() const { return s_->edit_mode; }

const basic::Variant& Recordset::ValueAt(size_t column) const {
  const auto& s = *s_;
  if (!s.open) detail::RaiseClosed(kSource);
  // During an edit the caller sees the pending values, and after AddNew no current row is needed.
  // The reference ends with the edit, when the buffer is cleared.
  if (s.edit_mode != adEditNone) return s.buffer[column];
  if (!s.HasCurrent()) RaiseNoCurrentRecord();
  return s.Current(column);
}

namespace {
bool Writable(long lock_type) { return lock_type != adLockReadOnly; }
}  // namespace

void Recordset::SetValueAt(size_t column, const basic::Variant& value) {
  auto& s = *s_;
  if (!s.open) detail::RaiseClosed(kSource);
  if (!Writable(s.lock_type) || s.table.empty()) RaiseNotUpdatable();
  const Column& c = s.data.columns[column];
  // Converted before any state changes, so a value that does not fit the column type starts no
  // edit.
  basic::Variant converted = ConvertToFieldType(value, c.type);
  if (s.edit_mode == adEditNone) {
    if (!s.HasCurrent()) RaiseNoCurrentRecord();
    // The first assignment copies the whole stored row, so untouched columns keep reading as
    // before.
    s.buffer = s.data.rows.Row(static_cast<size_t>(s.pos));
    s.touched.assign(s.buffer.size(), false);
    s.edit_mode = adEditInProgress;
  }
  s.buffer[column] = std::move(converted);
  s.touched[column] = true;
}

void Recordset::AddNew() {
  auto& s = *s_;
  if (!s.open) detail::RaiseClosed(kSource);
  if (!Writable(s.lock_type) || s.table.empty()) RaiseNotUpdatable();
  if (s.edit_mode != adEditNone) Update();
  // `pos` is left alone, so CancelUpdate returns to the row that was current before. Untouched
  // columns stay out of the INSERT and get the database's defaults.
  s.buffer.assign(s.data.columns.size(), basic::Variant(basic::Null));
  s.touched.assign(s.data.columns.size(), false);
  s.edit_mode = adEditAdd;
}

void Recordset::CancelUpdate() {
  if (!s_->open) detail::RaiseClosed(kSource);
  s_->edit_mode = adEditNone;
  s_->buffer.clear();
  s_->touched.clear();
}

namespace {

// The WHERE clause that finds `row` again: its key columns when the engine
// names them all, else every column of the table as read.
std::string Locator(const ResultSet& data, const std::vector<basic::Variant>& row,
                    std::vector<basic::Variant>& params, bool* keyed) {
  std::vector<size_t> keys;
  for (size_t i = 0; i < data.columns.size(); ++i) {
    if (data.columns[i].key) keys.push_back(i);
  }
  *keyed = !keys.empty();
  if (keys.empty()) {
    const bool any_base = std::any_of(data.columns.begin(), data.columns.end(),
                                      [](const Column& c) { return !c.base_table.empty(); });
    for (size_t i = 0; i < data.columns.size(); ++i) {
      // When some columns name a base table, those that do not are computed and cannot be searched
      // for in the table.
      if (!any_base || !data.columns[i].base_table.empty()) keys.push_back(i);
    }
  }
  std::string where;
  for (size_t i : keys) {
    const Column& c = data.columns[i];
    // SQL Server cannot compare its long text types with "=", so such columns take no part in the
    // search.
    if (c.type == adLongVarChar || c.type == adLongVarWChar || c.type == adBinary) continue;
    if (!where.empty()) where += " AND ";
    const std::string name = Bracket(c.base_column.empty() ? c.name : c.base_column);
    // In SQL "= NULL" matches nothing, so a null is tested with IS NULL and adds no parameter.
    if (row[i].IsNull() || row[i].IsEmpty()) {
      where += name + " IS NULL";
    } else {
      where += name + " = ?";
      params.push_back(row[i]);
    }
  }
  return where;
}

// Without a key, the values of the row must name it alone: otherwise the
// change would reach every row that looks the same.
void RequireSingleRow(detail::ConnectionCore& core, const std::string& table,
                      const std::string& where, const std::vector<basic::Variant>& params,
                      size_t first_param) {
  // Skips the SET values: with two of them and three locator values, first_param is 2 and entries
  // 2 to 4 are copied.
  const std::vector<basic::Variant> locator_params(params.begin() + static_cast<long>(first_param),
                                                   params.end());
  Outcome count = core.Guard([&] {
    return core.engine->Execute("SELECT COUNT(*) FROM " + table + " WHERE " + where, locator_params,
                                core.command_timeout);
  });
  // A count of 0 passes here; the caller then finds that its statement affected no row and raises
  // the error for that.
  if (!count.results.empty() && !count.results[0].rows.empty() &&
      count.results[0].rows[0][0].ToInt64() > 1) {
    core.Raise(EngineError(basic::err::kUnspecified,
                           Diagnostic{"HY000", 0,
                                      "Insufficient key column information for updating or "
                                      "refreshing.",
                                      kSource}));
  }
}

}  // namespace

void Recordset::Update() {
  auto& s = *s_;
  if (!s.open) detail::RaiseClosed(kSource);
  if (s.edit_mode == adEditNone) return;
  if (!s.core->IsOpen()) detail::RaiseNoConnection(kSource);
  const std::string table = Bracket(s.table);
  std::vector<basic::Variant> params;
  std::string sql;
  // Uses the table's own column name when known, since a query may have renamed the column with
  // AS.
  auto column_name = [&](size_t i) {
    const Column& c = s.data.columns[i];
    return Bracket(c.base_column.empty() ? c.name : c.base_column);
  };
  auto writable = [&](size_t i) {
    const Column& c = s.data.columns[i];
    return s.touched[i] && (c.base_table.empty() || basic::EqualsNoCase(c.base_table, s.table));
  };
  if (s.edit_mode == adEditAdd) {
    std::string columns, values;
    for (size_t i = 0; i < s.buffer.size(); ++i) {
      if (!writable(i)) continue;
      if (!columns.empty()) {
        columns += ", ";
        values += ", ";
      }
      columns += column_name(i);
      values += "?";
      params.push_back(s.buffer[i]);
    }
    sql = columns.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                          : "INSERT INTO " + table + " (" + columns + ") VALUES (" + values + ")";
  } else {
    std::string set;
    for (size_t i = 0; i < s.buffer.size(); ++i) {
      if (!writable(i)) continue;
      if (!set.empty()) set += ", ";
      set += column_name(i) + " = ?";
      params.push_back(s.buffer[i]);
    }
    // Nothing to write, so the edit ends without a statement.
    if (set.empty()) {
      CancelUpdate();
      return;
    }
    const size_t first = params.size();
    bool keyed = false;
    // The locator takes the row as last read, not the buffer, so a changed key is still found by
    // its old value. Its parameters are appended after the SET values, in the order of the
    // question marks.
    const std::string where =
        Locator(s.data, s.data.rows.Row(static_cast<size_t>(s.pos)), params, &keyed);
    if (!keyed) RequireSingleRow(*s.core, table, where, params, first);
    sql = "UPDATE " + table + " SET " + set + " WHERE " + where;
  }
  // If this throws, the buffer and edit mode remain, so the caller can correct the values and call
  // Update again, or cancel.
  Outcome outcome =
      s.core->Guard([&] { return s.core->engine->Execute(sql, params, s.core->command_timeout); });
  if (s.edit_mode == adEditInProgress && outcome.records_affected == 0) {
    s.core->Raise(
        EngineError(kRowNotFound, Diagnostic{"HY000", 0,
                                             "Row cannot be located for updating. Some values "
                                             "may have been changed since it was last read.",
                                             kSource}));
  }
  if (s.edit_mode == adEditAdd) {
    // An identity key left to the database takes the value it was given.
    for (size_t i = 0; i < s.buffer.size(); ++i) {
      const Column& c = s.data.columns[i];
      if (c.auto_increment && !s.touched[i]) {
        try {
          // Must run on the same connection before another insert, as @@IDENTITY gives the last
          // identity value of the session. It bypasses Guard, and a failure is swallowed below.
          Outcome id = s.core->engine->Execute("SELECT @@IDENTITY", {}, s.core->command_timeout);
          if (!id.results.empty() && !id.results[0].rows.empty()) {
            s.buffer[i] = ConvertToFieldType(id.results[0].rows[0][0], c.type);
          }
        } catch (const std::exception&) {
          // The row is written; only its new key stays unknown here.
        }
      }
    }
    // The cache needs no reset here: `pos` moves to an index that no earlier row had.
    s.data.rows.push_back(s.buffer);
    s.deleted.push_back(false);
    ++s.live;
    s.pos = s.Rows() - 1;
  } else {
    s.data.rows.SetRow(static_cast<size_t>(s.pos), s.buffer);
    // The row changed in place under the same `pos`, so cached values would otherwise still show
    // the old data.
    s.InvalidateCurrent();
  }
  s.buffer.clear();
  s.touched.clear();
  s.edit_mode = adEditNone;
}

void Recordset::Delete() {
  auto& s = *s_;
  if (!s.open) detail::RaiseClosed(kSource);
  if (!Writable(s.lock_type) || s.table.empty()) RaiseNotUpdatable();
  // A row still being added exists only in the buffer, so dropping the buffer is enough and no
  // statement is sent.
  if (s.edit_mode == adEditAdd) {
    CancelUpdate();
    return;
  }
  // Unsaved changes to the current row are discarded, not written, before it is deleted.
  s.edit_mode = adEditNone;
  if (!s.HasCurrent()) RaiseNoCurrentRecord();
  if (!s.core->IsOpen()) detail::RaiseNoConnection(kSource);
  std::vector<basic::Variant> params;
  bool keyed = false;
  const std::string where =
      Locator(s.data, s.data.rows.Row(static_cast<size_t>(s.pos)), params, &keyed);
  if (!keyed) RequireSingleRow(*s.core, Bracket(s.table), where, params, 0);
  const std::string sql = "DELETE FROM " + Bracket(s.table) + " WHERE " + where;
  Outcome outcome =
      s.core->Guard([&] { return s.core->engine->Execute(sql, params, s.core->command_timeout); });
  if (outcome.records_affected == 0) {
    s.core->Raise(
        EngineError(kRowNotFound, Diagnostic{"HY000", 0,
                                             "Row cannot be located for deletion. Some values "
                                             "may have been changed since it was last read.",
                                             kSource}));
  }
  // Marked only after the database confirmed the deletion. Of three rows RecordCount now gives 2,
  // while the other rows keep their positions.
  s.deleted[static_cast<size_t>(s.pos)] = true;
  --s.live;
}

}  // namespace adodb
