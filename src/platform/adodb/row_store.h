#pragma once
// The rows of a fetched result, stored flat: the values of each row packed
// one after another in large blocks, each value a kind byte and only the
// bytes it needs (a small whole number one or two, a short text its length
// and its characters; a text equal to the last one written in its column,
// where that one is), instead of a vector per row and a heap block per long
// text. Values come out as basic::Variant (the kind they went in as); a row
// reads like a vector of them (rows[r][c], rows[r].size(), range-for over
// the rows).
//
// A large result takes its blocks straight from the system, each aligned to
// the processor's large page and offered to the kernel as such, so that
// filling it costs a page fault per two megabytes instead of one per four
// kilobytes (a fresh process fills every page it writes); where to each row
// starts is kept in the blocks as well, a chunk at a time, instead of in an
// array that is copied whole as it doubles.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/basic/variant.h"

namespace adodb {

class RowStore {
 public:
  // Where one value starts in the store (see Locate and Read).
  using Cell = const uint8_t*;

  // One row, read through its store (values by value).
  class RowRef {
   public:
    basic::Variant operator[](size_t column) const { return store_->Get(row_, column); }
    size_t size() const { return store_->width_; }
    bool empty() const { return store_->width_ == 0; }
    std::vector<basic::Variant> Values() const { return store_->Row(row_); }

   private:
    friend class RowStore;
    RowRef(const RowStore* store, size_t row) : store_(store), row_(row) {}
    const RowStore* store_;
    size_t row_;
  };

  class const_iterator {
   public:
    RowRef operator*() const { return RowRef(store_, row_); }
    const_iterator& operator++() {
      ++row_;
      return *this;
    }
    bool operator!=(const const_iterator& other) const { return row_ != other.row_; }
    bool operator==(const const_iterator& other) const { return row_ == other.row_; }

   private:
    friend class RowStore;
    const_iterator(const RowStore* store, size_t row) : store_(store), row_(row) {}
    const RowStore* store_;
    size_t row_;
  };

  RowStore() = default;
  // From rows of values (tests and scripted results).
  RowStore(const std::vector<std::vector<basic::Variant>>& rows);  // NOLINT: reads as a vector
  RowStore& operator=(const std::vector<std::vector<basic::Variant>>& rows);
  RowStore(const RowStore& other);
  RowStore& operator=(const RowStore& other);
  // A store moved from is left empty.
  RowStore(RowStore&& other) noexcept { Swap(other); }
  RowStore& operator=(RowStore&& other) noexcept {
    if (this != &other) {
      RowStore taken(std::move(other));
      Swap(taken);
    }
    return *this;
  }

  size_t size() const { return rows_; }
  bool empty() const { return rows_ == 0; }
  // Values in each row (0 before the first row ends).
  size_t width() const { return width_; }
  void clear();

  // Appends a row; every row of a store has the same number of values.
  void push_back(const std::vector<basic::Variant>& row);
  // The same a value at a time: Add (or one of the kinds below) for each
  // column, then EndRow.
  void Add(const basic::Variant& value);
  void AddText(std::string_view text);
  void AddNull();
  void AddBool(bool value);
  void AddInt16(int16_t value);
  void AddInt32(int32_t value);
  void AddInt64(int64_t value);
  void AddDouble(double value);
  void AddCurrency(basic::Currency value);
  void AddDate(basic::Date value);
  void EndRow();

  basic::Variant Get(size_t row, size_t column) const;
  // The same into `into`, reusing the storage of a text it holds.
  void Get(size_t row, size_t column, basic::Variant& into) const;
  std::vector<basic::Variant> Row(size_t row) const;
  // Replaces a value, or a whole row: the row is written again after the
  // others (what it held before stays unused until the store goes).
  void Set(size_t row, size_t column, const basic::Variant& value);
  void SetRow(size_t row, const std::vector<basic::Variant>& values);
  // Whether a value is text, and the text itself without a copy.
  bool IsText(size_t row, size_t column) const;
  std::string_view TextAt(size_t row, size_t column) const;

  // For reading many values of one row: where its first value starts; each
  // value read from where it starts (a text reusing the storage of a text
  // `into` holds) gives where the next one starts, as does Next.
  Cell RowStart(size_t row) const { return RowAt(row); }
  static Cell Read(Cell cell, basic::Variant& into);
  static Cell Next(Cell cell);

  RowRef operator[](size_t row) const { return RowRef(this, row); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, rows_); }

  // Bytes held (blocks, long texts and the rows' first index), for
  // measurements.
  size_t BytesHeld() const { return bytes_held_ + first_rows_.capacity() * sizeof(Cell); }

 private:
  // Rows are written straight into blocks of this size that never move once
  // written (growing never copies what was read, and every block stays below
  // the size the allocator would map from the system for itself). A row that
  // outgrows the rest of its block is moved whole to a new one while it is
  // being built. Texts longer than a short text's one-byte length live apart,
  // in blocks of their own kind (the longest in a block of their own), so a
  // row stays small.
  static constexpr size_t kBlockBytes = 64 * 1024;
  static constexpr size_t kTextBlockBytes = 64 * 1024;
  // Once a store holds this much, its next blocks are large pages.
  static constexpr size_t kLargeStoreBytes = 1024 * 1024;
  // Where the first rows start is kept in an array; the others in chunks of
  // this many, taken from the blocks.
  static constexpr size_t kIndexChunkShift = 12;
  static constexpr size_t kIndexChunk = size_t{1} << kIndexChunkShift;

  // A block of the store: from the heap, or large pages from the system.
  class Block {
   public:
    Block(size_t bytes, bool large);
    ~Block();
    Block(Block&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(other.size_), mapped_(other.mapped_) {}
    Block& operator=(Block&&) = delete;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

   private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
  };

  void Swap(RowStore& other) noexcept;
  Cell RowAt(size_t row) const {
    return row < kIndexChunk ? first_rows_[row]
                             : row_chunks_[(row >> kIndexChunkShift) - 1][row & (kIndexChunk - 1)];
  }
  Cell& RowAt(size_t row) {
    return row < kIndexChunk ? first_rows_[row]
                             : row_chunks_[(row >> kIndexChunkShift) - 1][row & (kIndexChunk - 1)];
  }
  // Appends where the row just built starts.
  void AddRowStart(Cell start);

  uint8_t* Reserve(size_t bytes) {
    if (static_cast<size_t>(end_ - free_) < bytes) Grow(bytes);
    return free_;
  }
  void Grow(size_t bytes);
  // A whole number in the fewest bytes its kind keeps it in: `tag` stands
  // for Narrowest bytes, each next tag for twice as many, up to Widest.
  template <size_t Narrowest, size_t Widest>
  void AddWhole(int64_t value, uint8_t tag);
  void Append(const basic::Variant& value);
  const char* StoreLongText(std::string_view text);
  Cell CellAt(size_t row, size_t column) const;
  static basic::Variant Decode(Cell cell);

  std::vector<Block> blocks_;
  uint8_t* free_ = nullptr;       // where the next value goes
  uint8_t* end_ = nullptr;        // the end of the last block
  uint8_t* row_start_ = nullptr;  // the row being built
  size_t rows_ = 0;
  std::vector<Cell> first_rows_;   // where each of the first kIndexChunk rows starts
  std::vector<Cell*> row_chunks_;  // the same for the next rows, a chunk at a time
  std::vector<Cell> last_text_;    // each column's last text written out
  std::vector<std::unique_ptr<char[]>> texts_;
  char* text_free_ = nullptr;  // the unused rest of the last text block
  size_t text_left_ = 0;
  size_t bytes_held_ = 0;
  size_t width_ = 0;
  size_t pending_ = 0;  // values added to the row being built
};

}  // namespace adodb
