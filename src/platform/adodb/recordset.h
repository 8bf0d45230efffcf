#pragma once
// Recordset: the rows of a query, fully fetched when it opens, so recordsets
// nest freely and statements can run on the same connection while one is
// read. A recordset opened with lock type 3 (adLockOptimistic) on a single
// table (a table name, or SELECT ... FROM one table) can add, change and
// delete rows; the change is written at Update (or Delete) and the rows of
// the recordset follow it.
//
// EOF is a C library macro, so the end-of-file test is Eof() (and Bof() for symmetry).
#include <memory>
#include <string>
#include <vector>

#include "platform/adodb/constants.h"
#include "platform/adodb/field.h"
#include "platform/basic/variant.h"

namespace adodb {

class Connection;
struct ResultSet;

namespace detail {
struct ConnectionCore;
}

class Recordset {
 public:
  Recordset();
  ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  // `source` is a statement or a table name. Raises 3705 when already open,
  // 3709 when the connection is closed, and the engine's error otherwise (the
  // connection's Errors hold the diagnostics).
  void Open(const std::string& source, Connection& connection, long cursor_type = adOpenForwardOnly,
            long lock_type = adLockReadOnly, long options = adOptionUnspecified);
  // Raises 3704 when closed and 3219 during AddNew or an edit.
  void Close();
  long State() const;
  long CursorType() const;
  long LockType() const;
  // The statement or table name it was opened with.
  const std::string& Source() const;

  bool Bof() const;
  bool Eof() const;
  // Raise 3021 when there is no row to move to (MoveNext at EOF) and 3704
  // when closed. A pending edit is written first (as Update).
  void MoveFirst();
  void MoveNext();
  void MoveLast();
  long RecordCount() const;

  adodb::Fields& Fields();

  // Row changes (lock type 3, single-table source; otherwise 3251).
  void AddNew();
  // Writes the added or edited row; on failure the edit stays pending and the
  // connection's Errors hold the reason.
  void Update();
  // Deletes the current row (3021 without one).
  void Delete();
  // Drops the pending addition or edit (no effect without one).
  void CancelUpdate();
  // adEditNone 0, adEditInProgress 1, adEditAdd 2.
  long EditMode() const;

  // Used by Connection to hand over a fetched result.
  void OpenFromResult(ResultSet result, std::shared_ptr<detail::ConnectionCore> core,
                      const std::string& source);

 private:
  friend class Field;
  const basic::Variant& ValueAt(size_t column) const;
  void SetValueAt(size_t column, const basic::Variant& value);

  struct Impl;
  std::unique_ptr<Impl> s_;
  adodb::Fields fields_;
};

}  // namespace adodb
