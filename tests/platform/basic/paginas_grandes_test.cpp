// Bytes kept in large pages: what was appended reads back whole, in order,
// across every growth of the run (where it stood or moved), and a run moved
// from one owner to another goes with its bytes.
#include "platform/basic/paginas_grandes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

// Pieces of every length from none to a few large pages, each byte telling
// where it stands, so that a byte out of place shows.
std::string Pieza(size_t desde, size_t largo) {
  std::string pieza(largo, '\0');
  for (size_t i = 0; i < largo; ++i) pieza[i] = static_cast<char>((desde + i) * 7 % 251);
  return pieza;
}

TEST(BytesGrandes, WhatWasAppendedReadsBackAcrossEveryGrowth) {
  basic::BytesGrandes bytes;
  std::string esperado;
  // Small pieces, then pieces larger than a large page, then small again:
  // the run grows many times over.
  const size_t largos[] = {
      0, 1,    3, 100, 4096, 70000, basic::kPaginaGrande - 5, 1, basic::kPaginaGrande * 3 + 17,
      2, 12345};
  for (int vuelta = 0; vuelta < 3; ++vuelta) {
    for (size_t largo : largos) {
      const std::string pieza = Pieza(esperado.size(), largo);
      bytes += pieza;
      esperado += pieza;
      bytes += ',';
      esperado += ',';
      ASSERT_EQ(bytes.size(), esperado.size());
      ASSERT_GE(bytes.capacity(), bytes.size());
    }
  }
  EXPECT_EQ(bytes.capacity() % basic::kPaginaGrande, 0u);
  ASSERT_EQ(bytes.size(), esperado.size());
  EXPECT_TRUE(std::memcmp(bytes.data(), esperado.data(), esperado.size()) == 0);

  // Moved to another owner, the bytes go along; the first is left empty and
  // can take bytes again.
  basic::BytesGrandes otro(std::move(bytes));
  EXPECT_EQ(otro.view(), esperado);
  EXPECT_TRUE(bytes.empty());  // NOLINT: moved from, left empty
  bytes += "de nuevo";
  EXPECT_EQ(bytes.view(), "de nuevo");
  bytes = std::move(otro);
  EXPECT_EQ(bytes.view(), esperado);
}

TEST(BytesGrandes, AnEmptyRunReadsAsNoBytes) {
  basic::BytesGrandes bytes;
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(bytes.view(), "");
  bytes += std::string_view();
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
