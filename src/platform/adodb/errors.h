#pragma once
// The Errors collection of a connection: the diagnostics of the last failing
// operation, in the order the engine reported them.
//
// The rule every operation follows: a failing operation replaces the whole
// collection with its diagnostics; a successful one leaves it untouched;
// informational messages never enter it; Clear empties it.
#include <cstddef>
#include <string>
#include <vector>

namespace adodb {

class Error {
 public:
  Error() = default;
  Error(long number, std::string description, std::string source, std::string sql_state,
        long native_error)
      : number_(number),
        description_(std::move(description)),
        source_(std::move(source)),
        sql_state_(std::move(sql_state)),
        native_error_(native_error) {}

  // The raised error number (-2147217873 for an integrity violation, ...).
  long Number() const { return number_; }
  // The engine's message, without driver prefixes such as "[unixODBC]".
  const std::string& Description() const { return description_; }
  const std::string& Source() const { return source_; }
  // Five-character SQL state ("23000", "42S02", "08S01", ...).
  const std::string& SQLState() const { return sql_state_; }
  // The server's own number (SQL Server's 2627, 515, 547, 208, 207, 102; 11 for a lost link).
  long NativeError() const { return native_error_; }

 private:
  long number_ = 0;
  std::string description_;
  std::string source_;
  std::string sql_state_;
  long native_error_ = 0;
};

class Errors {
 public:
  long Count() const { return static_cast<long>(items_.size()); }
  // Zero-based; an index out of range raises 3265.
  const Error& Item(long index) const;
  const Error& operator[](long index) const { return Item(index); }
  void Clear() { items_.clear(); }

  // Used by the layer when an operation fails: the collection becomes `errors`.
  void Replace(std::vector<Error> errors) { items_ = std::move(errors); }

  std::vector<Error>::const_iterator begin() const { return items_.begin(); }
  std::vector<Error>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<Error> items_;
};

// The first entry of every error a connection raises while a transaction's
// rollback is owed (refused, and the session impossible to drop; see
// Connection::RollbackOwed): the work was not committed, and the server may
// still hold it, with its locks, until the session ends.
extern const char* const kTextoTransaccionRetenida;

}  // namespace adodb
