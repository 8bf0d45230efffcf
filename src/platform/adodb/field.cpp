/*
 * Turns values into the kind a column's ADO type calls for, and finds fields by position or name.
 * A Field holds no value of its own: it passes reads and writes to its recordset with its column
 * index, so what it shows follows the recordset's row. The recordset must therefore outlive its
 * fields. Lookups and conversions that fail raise the matching ADO errors.
 */
#include "platform/adodb/field.h"

#include <limits>

#include "platform/adodb/constants.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"

namespace adodb {
namespace {

[[noreturn]] void WrongType() {
  throw basic::RuntimeError(basic::err::kWrongValueType,
                            "Application uses a value of the wrong type for the current operation.",
                            "ADODB.Field");
}

[[noreturn]] void NotFound() {
  throw basic::RuntimeError(basic::err::kItemNotFound,
                            "Item cannot be found in the collection corresponding to the requested "
                            "name or ordinal.",
                            "ADODB.Fields");
}

// Text is checked before it is converted, and the range before the caller narrows the result, so
// the casts cannot cut off digits. For adUnsignedTinyInt the range is 0 to 255: 255 passes and 300
// raises the wrong-type error.
int64_t WholeNumber(const basic::Variant& value, int64_t low, int64_t high) {
  if (value.IsString() && !value.IsNumeric()) WrongType();
  const int64_t v = value.ToInt64();
  if (v < low || v > high) WrongType();
  return v;
}

}  // namespace

basic::Variant ConvertToFieldType(const basic::Variant& value, int type) {
  if (value.IsNull() || value.IsEmpty()) return value;
  try {
    switch (type) {
      case adSmallInt:
      case adUnsignedTinyInt:
        return basic::Variant(static_cast<int16_t>(WholeNumber(
            value, type == adSmallInt ? INT16_MIN : 0, type == adSmallInt ? INT16_MAX : 255)));
      case adInteger:
        return basic::Variant(static_cast<int32_t>(WholeNumber(value, INT32_MIN, INT32_MAX)));
      case adBigInt:
        return basic::Variant(static_cast<int64_t>(WholeNumber(
            value, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max())));
      case adSingle:
      case adDouble:
        if (value.IsString() && !value.IsNumeric()) WrongType();
        // adSingle also yields a double, without a range check for single precision.
        return basic::Variant(value.ToDouble());
      case adCurrency:
      case adDecimal:
      case adNumeric:
        if (value.IsString() && !value.IsNumeric()) WrongType();
        return basic::Variant(value.ToCurrency());
      case adBoolean:
        return basic::Variant(value.ToBool());
      case adDate:
      case adDBDate:
      case adDBTime:
      case adDBTimeStamp:
        if (value.IsString()) {
          // The general date reader goes first and ISO form is the fallback; text that neither
          // reads is a wrong type.
          auto d = basic::ParseDate(value.AsString());
          if (!d) d = basic::Date::ParseIso(value.AsString());
          if (!d) WrongType();
          return basic::Variant(*d);
        }
        return basic::Variant(value.ToDate());
      case adChar:
      case adWChar:
      case adVarChar:
      case adVarWChar:
      case adLongVarChar:
      case adLongVarWChar:
      case adGUID:
      case adBinary:
        // Also turns GUID and binary columns into text; strings pass unchanged.
        return value.IsString() ? value : basic::Variant(value.ToString());
      default:
        return value;
    }
  } catch (const basic::RuntimeError& e) {
    // WrongType raised inside the try lands here too and goes on as it is. Other runtime errors
    // from the conversions, such as an overflow, become the same wrong-type error, so callers
    // handle one number.
    if (e.Number() == basic::err::kWrongValueType) throw;
    WrongType();
  }
}

const basic::Variant& Field::Value() const { return owner_->ValueAt(index_); }

void Field::SetValue(const basic::Variant& value) { owner_->SetValueAt(index_, value); }

Field& Fields::At(long index) {
  // The bounds are checked on the signed value, before the cast would turn a negative index into a
  // huge one.
  if (index < 0 || index >= Count()) NotFound();
  return items_[static_cast<size_t>(index)];
}

// Only the wanted name is trimmed. With duplicate column names the first one wins.
Field& Fields::At(std::string_view name) {
  const std::string wanted = basic::Trim(name);
  for (auto& f : items_) {
    if (basic::EqualsNoCase(f.Name(), wanted)) return f;
  }
  NotFound();
}

Field& Fields::Item(const basic::Variant& index_or_name) {
  if (index_or_name.IsNumber()) return At(static_cast<long>(index_or_name.ToInt64()));
  if (index_or_name.IsString()) return At(std::string_view(index_or_name.AsString()));
  // A value that is neither number nor string, such as Null, names no field.
  NotFound();
}

}  // namespace adodb
