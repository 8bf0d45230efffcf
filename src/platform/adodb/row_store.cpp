/*
 * Packs the rows of a result one after another as bytes, each value being a kind byte followed by
 * just the payload that kind needs. The Add methods append to the row under construction, which
 * lies between row_start_ and free_, and EndRow closes it and has its address recorded. Reading
 * goes the other way: find the start of the row, then step from value to value, since the size of
 * one is what locates the next. Texts over 255 bytes lie in separate blocks, and repeated ones are
 * stored as addresses of earlier ones. Those addresses are why filled blocks stay where they are
 * until the store is cleared or destroyed.
 */
#include "platform/adodb/row_store.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <stdexcept>
#include <variant>

#include "platform/basic/paginas_grandes.h"

namespace adodb {

namespace {

// The kind byte that starts every value; the bytes after it follow from it.
enum Tag : uint8_t {
  // The order matters: AddWhole adds 1 or 2 to the first tag of a number kind to reach the wider
  // forms, so these must stay consecutive, narrowest first. kPayload is indexed by the same order.
  kEmpty,
  kNull,
  kFalse,
  kTrue,
  kInt16In1,  // an Integer in one byte
  kInt16In2,
  kInt32In1,  // a Long in one byte
  kInt32In2,
  kInt32In4,
  kInt64In4,
  kInt64In8,
  kDouble,
  kCurrencyIn4,  // ten-thousandths
  kCurrencyIn8,
  kDay,        // a date without time: days since day zero in four bytes
  kDayTime,    // days in four bytes, seconds of the day in three
  kWideDate,   // days in eight bytes, seconds in four
  kShortText,  // length in one byte, then the bytes
  kLongText,   // the address of a text kept apart, its length in four bytes before it
  kSameText,   // the address of an earlier short text of the same column, equal to this one
  kTagCount
};

// Bytes after the kind byte (a short text's characters not counted).
constexpr uint8_t kPayload[] = {0, 0, 0, 0, 1, 2, 1, 2, 4, 4, 8, 8, 4, 8, 4, 7, 12, 1, 8, 8};
// Checks the number of entries only; their order has to be kept in step with Tag by hand. For
// example kDayTime is 15, and entry 15 is 7: four bytes of days and three of seconds.
static_assert(std::size(kPayload) == kTagCount);

// The largest length that fits the single length byte of a short text.
constexpr size_t kShortTextMax = 255;
// A text equal to the last one written in its column (in an earlier row) is
// kept as the address of that one when this is shorter than the text itself.
constexpr size_t kShortestShared = sizeof(const char*);
constexpr size_t kLengthBytes = sizeof(uint32_t);

// Copies bytes instead of assigning through a typed pointer, because values are packed without
// padding and may start at any address.
template <class T>
void Put(uint8_t* at, T value) {
  std::memcpy(at, &value, sizeof value);
}

template <class T>
T Take(const uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

template <class T, class Wide>
bool Fits(Wide value) {
  return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

// A short text takes its kind byte, its length byte and its characters, so "abc" takes 5 bytes;
// the size of any other kind follows from the table alone.
size_t SizeOf(RowStore::Cell cell) {
  return cell[0] == kShortText ? 2u + cell[1] : 1u + kPayload[cell[0]];
}

// The cell holds the address of the first character, so the length is read from the four bytes
// just before it.
std::string_view LongTextOf(RowStore::Cell cell) {
  const char* at = Take<const char*>(cell + 1);
  uint32_t length = 0;
  std::memcpy(&length, at - kLengthBytes, kLengthBytes);
  return std::string_view(at, length);
}

// Works for any positive `to`, not just powers of two: 1003 rounded up to 8 gives 1010 / 8 * 8 =
// 1008.
size_t RoundUp(size_t bytes, size_t to) { return (bytes + to - 1) / to * to; }

bool IsTextTag(uint8_t tag) { return tag == kShortText || tag == kLongText || tag == kSameText; }

// The text of a text value.
std::string_view TextOf(RowStore::Cell cell) {
  // One step is enough: AddText points a kSameText at a text written out in full, not at another
  // kSameText.
  if (cell[0] == kSameText) cell = Take<RowStore::Cell>(cell + 1);
  if (cell[0] == kShortText)
    return std::string_view(reinterpret_cast<const char*>(cell + 2), cell[1]);
  return LongTextOf(cell);
}

}  // namespace

RowStore::RowStore(const std::vector<std::vector<basic::Variant>>& rows) { *this = rows; }

RowStore& RowStore::operator=(const std::vector<std::vector<basic::Variant>>& rows) {
  clear();
  for (const auto& row : rows) push_back(row);
  return *this;
}

// A copy is built again row by row: its values live in its own blocks.
RowStore::RowStore(const RowStore& other) { *this = other; }

// Goes through the decoded values because the bytes contain addresses into the other store's
// blocks, which a plain byte copy would keep pointing at. A row still being built in `other` is
// not copied.
RowStore& RowStore::operator=(const RowStore& other) {
  if (this == &other) return *this;
  clear();
  first_rows_.reserve(std::min(other.size(), kIndexChunk));
  for (size_t r = 0; r < other.size(); ++r) push_back(other.Row(r));
  // Matters when `other` has no rows, since then no EndRow has set the width here.
  width_ = other.width_;
  return *this;
}

// The blocks themselves stay in place, so the cell and text addresses remain valid under the new
// owner. Every field has to change sides together, as the pointers refer to blocks held by the
// vectors.
void RowStore::Swap(RowStore& other) noexcept {
  blocks_.swap(other.blocks_);
  std::swap(free_, other.free_);
  std::swap(end_, other.end_);
  std::swap(row_start_, other.row_start_);
  std::swap(rows_, other.rows_);
  first_rows_.swap(other.first_rows_);
  row_chunks_.swap(other.row_chunks_);
  last_text_.swap(other.last_text_);
  texts_.swap(other.texts_);
  std::swap(text_free_, other.text_free_);
  std::swap(text_left_, other.text_left_);
  std::swap(bytes_held_, other.bytes_held_);
  std::swap(width_, other.width_);
  std::swap(pending_, other.pending_);
}

// Releases the blocks, so cells and text views obtained earlier must not be used afterwards.
void RowStore::clear() {
  blocks_.clear();
  free_ = end_ = row_start_ = nullptr;
  rows_ = 0;
  first_rows_.clear();
  row_chunks_.clear();
  last_text_.clear();
  texts_.clear();
  text_free_ = nullptr;
  text_left_ = 0;
  bytes_held_ = 0;
  width_ = 0;
  pending_ = 0;
}

// When large pages are not to be had, the block falls back to ordinary memory; mapped_ records
// which of the two it was, because each has its own way of being released.
RowStore::Block::Block(size_t bytes, bool large) : size_(bytes) {
  if (large) {
    data_ = static_cast<uint8_t*>(basic::ReservarPaginasGrandes(bytes));
    mapped_ = data_ != nullptr;
    if (mapped_) return;
  }
  data_ = new uint8_t[bytes];
}

RowStore::Block::~Block() {
  if (data_ == nullptr) return;
  if (mapped_) {
    basic::LiberarPaginasGrandes(data_, size_);
  } else {
    delete[] data_;
  }
}

void RowStore::Grow(size_t bytes) {
  // The row being built moves whole to the new block.
  const auto partial = static_cast<size_t>(free_ - row_start_);
  // Doubling leaves room for as much again as the unfinished row and the new value need, so a very
  // wide row is not moved for each value added.
  size_t size = std::max(kBlockBytes, 2 * (partial + bytes));
  // The total includes the blocks of long texts, so these too bring the switch to large pages
  // nearer.
  const bool large = bytes_held_ >= kLargeStoreBytes;
  if (large) size = RoundUp(size, basic::kPaginaGrande);
  Block block(size, large);
  // The old block keeps its copy of the unfinished row. Entries of last_text_ that point into that
  // copy therefore stay valid after the move.
  if (partial > 0) std::memcpy(block.data(), row_start_, partial);
  row_start_ = block.data();
  free_ = row_start_ + partial;
  end_ = row_start_ + size;
  bytes_held_ += size;
  blocks_.push_back(std::move(block));
}

// The first kIndexChunk row addresses go in a vector; later ones go in chunks carved out of the
// value blocks, so the index grows without moving old entries. EndRow must already have set
// row_start_ to free_, or making a chunk would split the row.
void RowStore::AddRowStart(Cell start) {
  if (rows_ < kIndexChunk) {
    first_rows_.push_back(start);
  } else {
    // The mask stands for a remainder and requires kIndexChunk to be a power of two.
    if ((rows_ & (kIndexChunk - 1)) == 0) {
      // A new chunk, where the next row would have started; nothing of a
      // row is being built.
      constexpr size_t kChunkBytes = kIndexChunk * sizeof(Cell);
      constexpr size_t kAlign = alignof(Cell);
      // The extra kAlign bytes leave room to move the start forward to an aligned address, which
      // the direct access to Cell entries requires.
      uint8_t* at = Reserve(kChunkBytes + kAlign);
      at = reinterpret_cast<uint8_t*>(RoundUp(reinterpret_cast<uintptr_t>(at), kAlign));
      row_chunks_.push_back(reinterpret_cast<Cell*>(at));
      free_ = at + kChunkBytes;
      // The next row starts after the chunk; otherwise its bytes would overwrite the addresses.
      row_start_ = free_;
    }
    row_chunks_.back()[rows_ & (kIndexChunk - 1)] = start;
  }
  ++rows_;
}

// Returns the address of the characters, with the length stored just before them. It stays valid
// as texts_ grows, because only the owning pointers move.
const char* RowStore::StoreLongText(std::string_view text) {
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
    // Reached only when the text needs at most a quarter of a block and the rest of the current
    // one is smaller still, so less than a quarter is left unused.
    texts_.push_back(std::make_unique_for_overwrite<char[]>(kTextBlockBytes));
    bytes_held_ += kTextBlockBytes;
    at = texts_.back().get();
    text_free_ = at + needed;
    text_left_ = kTextBlockBytes - needed;
  }
  const auto length = static_cast<uint32_t>(text.size());
  std::memcpy(at, &length, kLengthBytes);
  std::memcpy(at + kLengthBytes, text.data(), text.size());
  return at + kLengthBytes;
}

// Writes a repeat of the column's last text as an address, a short text in place and a longer one
// through StoreLongText.
void RowStore::AddText(std::string_view text) {
  // The text the column held last, in a row before this one.
  Cell* last = nullptr;
  // While the width is still unknown, or the column lies within it, the last text is tracked.
  // Values beyond the width belong to a row that EndRow will refuse.
  if (width_ == 0 || pending_ < width_) {
    if (last_text_.size() <= pending_) last_text_.resize(pending_ + 1, nullptr);
    last = &last_text_[pending_];
  }
  // With eight-byte addresses a shared text takes 9 bytes. An 8-character text would take 10, so
  // sharing gains one; a 7-character text would take 9 and gain nothing.
  if (last != nullptr && *last != nullptr && text.size() >= kShortestShared &&
      TextOf(*last) == text) {
    uint8_t* p = Reserve(1 + sizeof(Cell));
    if ((*last)[0] == kLongText) {
      std::memcpy(p, *last, 1 + sizeof(Cell));  // the same text kept apart
    } else {
      p[0] = kSameText;
      Put(p + 1, *last);
    }
    free_ = p + 1 + sizeof(Cell);
    ++pending_;
    return;
  }
  uint8_t* p = nullptr;
  if (text.size() <= kShortTextMax) {
    p = Reserve(2 + text.size());
    p[0] = kShortText;
    p[1] = static_cast<uint8_t>(text.size());
    if (!text.empty()) std::memcpy(p + 2, text.data(), text.size());
    free_ = p + 2 + text.size();
  } else {
    const char* at = StoreLongText(text);
    p = Reserve(1 + sizeof at);
    p[0] = kLongText;
    Put(p + 1, at);
    free_ = p + 1 + sizeof at;
  }
  // Set only when the text was written out, not on a repeat, which keeps references one step long.
  if (last != nullptr) *last = p;
  ++pending_;
}

void RowStore::AddNull() {
  *Reserve(1) = kNull;
  ++free_;
  ++pending_;
}

void RowStore::AddBool(bool value) {
  *Reserve(1) = value ? kTrue : kFalse;
  ++free_;
  ++pending_;
}

// Writes `value` as a T after its kind `tag`; false when it does not fit one.
template <class T>
bool PutIfFits(uint8_t* p, int64_t value, uint8_t tag) {
  if (!Fits<T>(value)) return false;
  p[0] = tag;
  Put(p + 1, static_cast<T>(value));
  return true;
}

// Stores the number in the narrowest form that holds it, while the tag preserves its type.
// AddInt32(300) does not fit one byte but fits two, so it becomes kInt32In2 and takes 3 bytes in
// all.
template <size_t Narrowest, size_t Widest>
void RowStore::AddWhole(int64_t value, uint8_t tag) {
  // Room is reserved for the widest form before the choice is made; free_ then advances only past
  // the bytes used.
  uint8_t* p = Reserve(1 + Widest);
  size_t bytes = Widest;
  if constexpr (Narrowest == 1) {
    if (PutIfFits<int8_t>(p, value, tag)) {
      bytes = 1;
    } else if (PutIfFits<int16_t>(p, value, static_cast<uint8_t>(tag + 1))) {
      bytes = 2;
    } else if constexpr (Widest == 4) {
      // The result can be ignored: a Widest of 4 is used only for values that came from an
      // int32_t.
      PutIfFits<int32_t>(p, value, static_cast<uint8_t>(tag + 2));
    }
  } else {
    if (PutIfFits<int32_t>(p, value, tag)) {
      bytes = 4;
    } else {
      p[0] = static_cast<uint8_t>(tag + 1);
      Put(p + 1, value);
    }
  }
  free_ = p + 1 + bytes;
  ++pending_;
}

void RowStore::AddInt16(int16_t value) { AddWhole<1, 2>(value, kInt16In1); }

void RowStore::AddInt32(int32_t value) { AddWhole<1, 4>(value, kInt32In1); }

void RowStore::AddInt64(int64_t value) { AddWhole<4, 8>(value, kInt64In4); }

// Works on the raw ten-thousandths: 12.5 is 125000 and fits four bytes, as does anything up to
// 214748.3647.
void RowStore::AddCurrency(basic::Currency value) { AddWhole<4, 8>(value.raw(), kCurrencyIn4); }

void RowStore::AddDouble(double value) {
  uint8_t* p = Reserve(9);
  p[0] = kDouble;
  Put(p + 1, value);
  free_ = p + 9;
  ++pending_;
}

// Picks among three forms: 5 bytes at midnight, 8 with a time, and 13 when the days do not fit 32
// bits.
void RowStore::AddDate(basic::Date value) {
  uint8_t* p = Reserve(13);
  const int64_t days = value.days();
  const auto seconds = static_cast<uint32_t>(value.seconds_of_day());  // 0 to 86399
  if (!Fits<int32_t>(days)) {
    p[0] = kWideDate;
    Put(p + 1, days);
    Put(p + 9, static_cast<int32_t>(seconds));
    free_ = p + 13;
  } else if (seconds == 0) {
    p[0] = kDay;
    Put(p + 1, static_cast<int32_t>(days));
    free_ = p + 5;
  } else {
    p[0] = kDayTime;
    Put(p + 1, static_cast<int32_t>(days));
    // Lowest byte first. The last second of a day, 86399, exceeds two bytes and is stored as 127,
    // 81, 1; Read rebuilds it as 127 + 81 * 256 + 65536.
    p[5] = static_cast<uint8_t>(seconds);
    p[6] = static_cast<uint8_t>(seconds >> 8);
    p[7] = static_cast<uint8_t>(seconds >> 16);
    free_ = p + 8;
  }
  ++pending_;
}

// Chooses by the type the Variant holds, not by its value, so a Long 5 is read back as a Long and
// Empty stays distinct from Null. Whatever is not listed goes to AddText.
void RowStore::Add(const basic::Variant& value) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          *Reserve(1) = kEmpty;
          ++free_;
          ++pending_;
        } else if constexpr (std::is_same_v<T, basic::NullValue>) {
          AddNull();
        } else if constexpr (std::is_same_v<T, bool>) {
          AddBool(v);
        } else if constexpr (std::is_same_v<T, int16_t>) {
          AddInt16(v);
        } else if constexpr (std::is_same_v<T, int32_t>) {
          AddInt32(v);
        } else if constexpr (std::is_same_v<T, int64_t>) {
          AddInt64(v);
        } else if constexpr (std::is_same_v<T, double>) {
          AddDouble(v);
        } else if constexpr (std::is_same_v<T, basic::Currency>) {
          AddCurrency(v);
        } else if constexpr (std::is_same_v<T, basic::Date>) {
          AddDate(v);
        } else {
          AddText(v);
        }
      },
      value.storage());
}

void RowStore::push_back(const std::vector<basic::Variant>& row) {
  for (const auto& value : row) Add(value);
  EndRow();
}

void RowStore::EndRow() {
  // The first row fixes the width that every later row must match.
  if (rows_ == 0) width_ = pending_;
  if (pending_ != width_) {
    // The row is dropped and its bytes written over: nothing may point there.
    free_ = row_start_;
    pending_ = 0;
    // Forgetting the last text of every column costs at most one missed sharing per column.
    std::fill(last_text_.begin(), last_text_.end(), nullptr);
    throw std::logic_error("a row of another width");
  }
  const Cell start = row_start_;
  // Closes the row before its address is recorded, so a new block or index chunk made there finds
  // no unfinished bytes to move.
  row_start_ = free_;
  pending_ = 0;
  AddRowStart(start);
}

// Walks over the preceding values, so the cost grows with the column. Neither index is checked
// here; the column must be below the width.
RowStore::Cell RowStore::CellAt(size_t row, size_t column) const {
  Cell cell = RowAt(row);
  for (size_t c = 0; c < column; ++c) cell += SizeOf(cell);
  return cell;
}

// After the last value of a row the result is no longer a value of that row, so the caller must
// count columns.
RowStore::Cell RowStore::Next(Cell cell) { return cell + SizeOf(cell); }

// Returns the address just past the value, which lets a caller decode a whole row in one pass
// instead of calling CellAt for each column.
RowStore::Cell RowStore::Read(Cell cell, basic::Variant& into) {
  const uint8_t* p = cell + 1;
  switch (cell[0]) {
    case kEmpty:
      into = basic::Variant();
      return p;
    case kNull:
      into.Assign(basic::Null);
      return p;
    case kFalse:
      into.Assign(false);
      return p;
    case kTrue:
      into.Assign(true);
      return p;
    case kInt16In1:
      into.Assign(static_cast<int16_t>(Take<int8_t>(p)));
      return p + 1;
    case kInt16In2:
      into.Assign(Take<int16_t>(p));
      return p + 2;
    case kInt32In1:
      into.Assign(static_cast<int32_t>(Take<int8_t>(p)));
      return p + 1;
    case kInt32In2:
      into.Assign(static_cast<int32_t>(Take<int16_t>(p)));
      return p + 2;
    case kInt32In4:
      into.Assign(Take<int32_t>(p));
      return p + 4;
    case kInt64In4:
      into.Assign(static_cast<int64_t>(Take<int32_t>(p)));
      return p + 4;
    case kInt64In8:
      into.Assign(Take<int64_t>(p));
      return p + 8;
    case kDouble:
      into.Assign(Take<double>(p));
      return p + 8;
    case kCurrencyIn4:
      into.Assign(basic::Currency::FromRaw(Take<int32_t>(p)));
      return p + 4;
    case kCurrencyIn8:
      into.Assign(basic::Currency::FromRaw(Take<int64_t>(p)));
      return p + 8;
    case kDay:
      into.Assign(basic::Date::FromSerial(Take<int32_t>(p), 0));
      return p + 4;
    case kDayTime:
      into.Assign(basic::Date::FromSerial(Take<int32_t>(p),
                                          static_cast<int32_t>(p[4] | (p[5] << 8) | (p[6] << 16))));
      return p + 7;
    case kWideDate:
      into.Assign(basic::Date::FromSerial(Take<int64_t>(p), Take<int32_t>(p + 8)));
      return p + 12;
    case kShortText:
      into.AssignText(std::string_view(reinterpret_cast<const char*>(p + 1), p[0]));
      return p + 1 + p[0];
    case kLongText:
      into.AssignText(LongTextOf(cell));
      return p + sizeof(const char*);
    // kSameText ends up here; TextOf follows its address to the earlier text.
    default:
      into.AssignText(TextOf(cell));
      return p + sizeof(Cell);
  }
}

basic::Variant RowStore::Decode(Cell cell) {
  basic::Variant value;
  Read(cell, value);
  return value;
}

basic::Variant RowStore::Get(size_t row, size_t column) const {
  return Decode(CellAt(row, column));
}

void RowStore::Get(size_t row, size_t column, basic::Variant& into) const {
  Read(CellAt(row, column), into);
}

std::vector<basic::Variant> RowStore::Row(size_t row) const {
  std::vector<basic::Variant> values;
  values.reserve(width_);
  Cell cell = RowAt(row);
  for (size_t c = 0; c < width_; ++c) {
    values.push_back(Decode(cell));
    cell += SizeOf(cell);
  }
  return values;
}

// Rewrites the whole row, since a new value may take a different number of bytes; at() throws for
// a column outside the width.
void RowStore::Set(size_t row, size_t column, const basic::Variant& value) {
  std::vector<basic::Variant> values = Row(row);
  values.at(column) = value;
  SetRow(row, values);
}

// Appends the new version of the row and redirects its index entry. The old bytes stay unused but
// in place, because cells of other rows may hold addresses of texts in them. Each change therefore
// adds to the memory held until clear.
void RowStore::SetRow(size_t row, const std::vector<basic::Variant>& values) {
  // The new version is built in the same space as a row being added, so the two would mix.
  if (pending_ != 0) throw std::logic_error("a row is being added");
  // Columns the values do not reach keep what they held.
  std::vector<basic::Variant> whole = Row(row);
  for (size_t c = 0; c < width_ && c < values.size(); ++c) whole[c] = values[c];
  for (const auto& value : whole) Add(value);
  RowAt(row) = row_start_;
  row_start_ = free_;
  pending_ = 0;
}

bool RowStore::IsText(size_t row, size_t column) const {
  const uint8_t tag = CellAt(row, column)[0];
  return IsTextTag(tag);
}

// The view points into the store and lasts until its blocks are released. A value that is not text
// gives an empty view, just as an empty text does; IsText tells them apart.
std::string_view RowStore::TextAt(size_t row, size_t column) const {
  const Cell cell = CellAt(row, column);
  if (!IsTextTag(cell[0])) return {};
  return TextOf(cell);
}

}  // namespace adodb
