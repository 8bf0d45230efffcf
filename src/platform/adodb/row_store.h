#pragma once
// The rows of a fetched result, stored flat: one array of small fixed-size
// cells for the whole result and one block for all its texts, instead of a
// vector per row and a heap block per long text. Values come out as
// basic::Variant (the kind they went in as); a row reads like a vector of
// them (rows[r][c], rows[r].size(), range-for over the rows).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/basic/variant.h"

namespace adodb {

class RowStore {
 public:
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
  RowStore(RowStore&&) noexcept = default;
  RowStore& operator=(RowStore&&) noexcept = default;

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  void clear();

  // Appends a row; every row of a store has the same number of values.
  void push_back(const std::vector<basic::Variant>& row);
  // The same a value at a time: Add (or AddText) for each column, then EndRow.
  void Add(const basic::Variant& value);
  void AddText(std::string_view text);
  // The commonest kinds, without a Variant.
  void AddNull();
  void AddInt32(int32_t value);
  void AddInt64(int64_t value);
  void AddDouble(double value);
  void EndRow();

  basic::Variant Get(size_t row, size_t column) const;
  // The same into `into`, reusing the storage of a text it holds.
  void Get(size_t row, size_t column, basic::Variant& into) const;
  std::vector<basic::Variant> Row(size_t row) const;
  // Replaces a value, or a whole row (a replaced text stays in the text
  // block unused until the store goes).
  void Set(size_t row, size_t column, const basic::Variant& value);
  void SetRow(size_t row, const std::vector<basic::Variant>& values);
  // Whether a value is text, and the text itself without a copy.
  bool IsText(size_t row, size_t column) const;
  std::string_view TextAt(size_t row, size_t column) const;

  RowRef operator[](size_t row) const { return RowRef(this, row); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, count_); }

  // Bytes held (cells and texts), for measurements.
  size_t BytesHeld() const { return bytes_held_; }

 private:
  // A value is eight bytes and a kind (the index of its alternative in
  // Variant::Storage), kept apart: a number, the raw currency, a date as
  // seconds since the runtime's day zero, or the address of a text, whose
  // length (four bytes) stands just before it in the text block. Values and
  // texts live in blocks of a fixed size that never move once written:
  // growing never copies what was read, and every block stays below the
  // size the allocator would map from the system for itself.
  static constexpr size_t kValuesPerBlock = 8192;  // 64 KB of values
  static constexpr size_t kTextBlockBytes = 64 * 1024;

  struct Block {
    std::unique_ptr<int64_t[]> values;
    std::unique_ptr<uint8_t[]> kinds;
  };

  void Append(int64_t value, uint8_t kind);
  void Encode(const basic::Variant& value, int64_t& bits, uint8_t& kind);
  int64_t StoreText(std::string_view text);
  void Put(size_t index, int64_t bits, uint8_t kind) {
    Block& block = blocks_[index / kValuesPerBlock];
    block.values[index % kValuesPerBlock] = bits;
    block.kinds[index % kValuesPerBlock] = kind;
  }
  int64_t BitsAt(size_t row, size_t column) const {
    const size_t index = row * width_ + column;
    return blocks_[index / kValuesPerBlock].values[index % kValuesPerBlock];
  }
  uint8_t KindAt(size_t row, size_t column) const {
    const size_t index = row * width_ + column;
    return blocks_[index / kValuesPerBlock].kinds[index % kValuesPerBlock];
  }

  std::vector<Block> blocks_;
  size_t values_ = 0;
  std::vector<std::unique_ptr<char[]>> texts_;
  char* text_free_ = nullptr;  // the unused rest of the last text block
  size_t text_left_ = 0;
  size_t bytes_held_ = 0;
  size_t width_ = 0;
  size_t count_ = 0;
  size_t pending_ = 0;  // values added to the row being built
};

}  // namespace adodb
