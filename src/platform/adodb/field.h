#pragma once
// Field and Fields of a recordset. A field shows the value of its column in
// the recordset's current row (or in the row being added).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/basic/variant.h"

namespace adodb {

class Recordset;

class Field {
 public:
  const std::string& Name() const { return name_; }
  // ADO type code (constants.h).
  int Type() const { return type_; }
  long DefinedSize() const { return defined_size_; }

  // The value in the current row. Raises 3021 when there is no current row
  // (BOF or EOF) and 3704 when the recordset is closed.
  const basic::Variant& Value() const;
  // Sets the value in the current row (starting an edit) or in the row being
  // added, converted to the column's type: text to a number or date column
  // must read as one, numbers are range-checked. A value that does not
  // convert raises 3421; a read-only recordset raises 3251. Null is accepted
  // as given (the database decides on nullability when the row is written).
  void SetValue(const basic::Variant& value);

  Field(Recordset* owner, size_t index, std::string name, int type, long defined_size)
      : owner_(owner),
        index_(index),
        name_(std::move(name)),
        type_(type),
        defined_size_(defined_size) {}

 private:
  Recordset* owner_;
  size_t index_;
  std::string name_;
  int type_;
  long defined_size_;
};

class Fields {
 public:
  long Count() const { return static_cast<long>(items_.size()); }
  // By zero-based index or by name (without regard to case); an unknown
  // field raises 3265.
  Field& operator[](int index) { return At(static_cast<long>(index)); }
  Field& operator[](long index) { return At(index); }
  Field& operator[](std::string_view name) { return At(name); }
  Field& operator[](const char* name) { return At(std::string_view(name)); }
  Field& operator[](const std::string& name) { return At(std::string_view(name)); }
  // The original's Fields(x): a number picks by index, anything else by name.
  Field& Item(const basic::Variant& index_or_name);

  Field& At(long index);
  Field& At(std::string_view name);

  std::vector<Field>::iterator begin() { return items_.begin(); }
  std::vector<Field>::iterator end() { return items_.end(); }

 private:
  friend class Recordset;
  std::vector<Field> items_;
};

// Converts `value` to the Variant kind of ADO type `type` (Null and Empty stay
// as they are). Raises 3421 when it does not convert.
basic::Variant ConvertToFieldType(const basic::Variant& value, int type);

}  // namespace adodb
