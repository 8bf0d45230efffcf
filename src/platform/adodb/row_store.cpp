#include "platform/adodb/row_store.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <variant>

namespace adodb {

namespace {

// Indices of Variant::Storage's alternatives.
enum Kind : uint8_t {
  kEmpty,
  kNull,
  kBool,
  kInt16,
  kInt32,
  kInt64,
  kDouble,
  kCurrency,
  kDate,
  kText
};

constexpr int64_t kSecondsPerDay = 86400;
constexpr size_t kLengthBytes = sizeof(uint32_t);

std::string_view TextOf(int64_t address) {
  const char* at = reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
  uint32_t length = 0;
  std::memcpy(&length, at - kLengthBytes, kLengthBytes);
  return std::string_view(at, length);
}

}  // namespace

RowStore::RowStore(const std::vector<std::vector<basic::Variant>>& rows) { *this = rows; }

RowStore& RowStore::operator=(const std::vector<std::vector<basic::Variant>>& rows) {
  clear();
  for (const auto& row : rows) push_back(row);
  return *this;
}

// A copy is built again row by row: its values point at its own texts.
RowStore::RowStore(const RowStore& other) { *this = other; }

RowStore& RowStore::operator=(const RowStore& other) {
  if (this == &other) return *this;
  clear();
  for (size_t r = 0; r < other.count_; ++r) push_back(other.Row(r));
  width_ = other.width_;
  return *this;
}

void RowStore::clear() {
  blocks_.clear();
  values_ = 0;
  texts_.clear();
  text_free_ = nullptr;
  text_left_ = 0;
  bytes_held_ = 0;
  width_ = 0;
  count_ = 0;
  pending_ = 0;
}

int64_t RowStore::StoreText(std::string_view text) {
  if (text.size() > std::numeric_limits<uint32_t>::max())
    throw std::length_error("text too long for a result");
  const size_t needed = kLengthBytes + text.size();
  char* at = nullptr;
  if (needed <= text_left_) {
    at = text_free_;
    text_free_ += needed;
    text_left_ -= needed;
  } else if (needed > kTextBlockBytes / 4) {
    // A long text has a block of its own; the current block stays in use.
    texts_.push_back(std::make_unique_for_overwrite<char[]>(needed));
    bytes_held_ += needed;
    at = texts_.back().get();
  } else {
    texts_.push_back(std::make_unique_for_overwrite<char[]>(kTextBlockBytes));
    bytes_held_ += kTextBlockBytes;
    at = texts_.back().get();
    text_free_ = at + needed;
    text_left_ = kTextBlockBytes - needed;
  }
  const auto length = static_cast<uint32_t>(text.size());
  std::memcpy(at, &length, kLengthBytes);
  if (!text.empty()) std::memcpy(at + kLengthBytes, text.data(), text.size());
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(at + kLengthBytes));
}

void RowStore::Encode(const basic::Variant& value, int64_t& bits, uint8_t& kind) {
  kind = static_cast<uint8_t>(value.storage().index());
  bits = 0;
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int16_t> ||
                      std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
          bits = static_cast<int64_t>(v);
        } else if constexpr (std::is_same_v<T, double>) {
          std::memcpy(&bits, &v, sizeof v);
        } else if constexpr (std::is_same_v<T, basic::Currency>) {
          bits = v.raw();
        } else if constexpr (std::is_same_v<T, basic::Date>) {
          bits = v.days() * kSecondsPerDay + v.seconds_of_day();
        } else if constexpr (std::is_same_v<T, std::string>) {
          bits = StoreText(v);
        }
      },
      value.storage());
}

void RowStore::Append(int64_t bits, uint8_t kind) {
  if (values_ % kValuesPerBlock == 0) {
    blocks_.push_back(Block{std::make_unique_for_overwrite<int64_t[]>(kValuesPerBlock),
                            std::make_unique_for_overwrite<uint8_t[]>(kValuesPerBlock)});
    bytes_held_ += kValuesPerBlock * (sizeof(int64_t) + 1);
  }
  Put(values_++, bits, kind);
  ++pending_;
}

void RowStore::push_back(const std::vector<basic::Variant>& row) {
  for (const auto& value : row) Add(value);
  EndRow();
}

void RowStore::Add(const basic::Variant& value) {
  int64_t bits = 0;
  uint8_t kind = 0;
  Encode(value, bits, kind);
  Append(bits, kind);
}

void RowStore::AddText(std::string_view text) { Append(StoreText(text), kText); }

void RowStore::AddNull() { Append(0, kNull); }

void RowStore::AddInt32(int32_t value) { Append(value, kInt32); }

void RowStore::AddInt64(int64_t value) { Append(value, kInt64); }

void RowStore::AddDouble(double value) {
  int64_t bits = 0;
  std::memcpy(&bits, &value, sizeof value);
  Append(bits, kDouble);
}

void RowStore::EndRow() {
  if (count_ == 0) width_ = pending_;
  if (pending_ != width_) throw std::logic_error("a row of another width");
  pending_ = 0;
  ++count_;
}

basic::Variant RowStore::Get(size_t row, size_t column) const {
  const int64_t bits = BitsAt(row, column);
  switch (KindAt(row, column)) {
    case kEmpty:
      return {};
    case kNull:
      return basic::Null;
    case kBool:
      return bits != 0;
    case kInt16:
      return static_cast<int16_t>(bits);
    case kInt32:
      return static_cast<int32_t>(bits);
    case kInt64:
      return bits;
    case kDouble: {
      double d = 0;
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
    case kCurrency:
      return basic::Currency::FromRaw(bits);
    case kDate: {
      // Floor division: dates before the runtime's day zero have negative days.
      int64_t days = bits / kSecondsPerDay;
      int64_t seconds = bits % kSecondsPerDay;
      if (seconds < 0) {
        seconds += kSecondsPerDay;
        --days;
      }
      return basic::Date::FromSerial(days, static_cast<int32_t>(seconds));
    }
    default:
      return std::string(TextOf(bits));
  }
}

void RowStore::Get(size_t row, size_t column, basic::Variant& into) const {
  if (KindAt(row, column) == kText) {
    into.AssignText(TextOf(BitsAt(row, column)));
  } else {
    into = Get(row, column);
  }
}

std::vector<basic::Variant> RowStore::Row(size_t row) const {
  std::vector<basic::Variant> values;
  values.reserve(width_);
  for (size_t c = 0; c < width_; ++c) values.push_back(Get(row, c));
  return values;
}

void RowStore::Set(size_t row, size_t column, const basic::Variant& value) {
  int64_t bits = 0;
  uint8_t kind = 0;
  Encode(value, bits, kind);
  Put(row * width_ + column, bits, kind);
}

void RowStore::SetRow(size_t row, const std::vector<basic::Variant>& values) {
  for (size_t c = 0; c < width_ && c < values.size(); ++c) Set(row, c, values[c]);
}

bool RowStore::IsText(size_t row, size_t column) const { return KindAt(row, column) == kText; }

std::string_view RowStore::TextAt(size_t row, size_t column) const {
  if (KindAt(row, column) != kText) return {};
  return TextOf(BitsAt(row, column));
}

}  // namespace adodb
