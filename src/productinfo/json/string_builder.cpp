/*
 * Holds the content in one QString and keeps the capacity as a mere count beside it, so raising
 * that count allocates nothing. Whatever adds text passes through Crecer first, which throws
 * before the content is touched. Remove leaves the count alone; Clear and HeapMinimize lower it.
 */
#include "productinfo/json/string_builder.h"

#include <cstdint>

#include "platform/basic/runtime_error.h"

namespace json {

namespace {

[[noreturn]] void ArgumentoInvalido() {
  throw basic::RuntimeError(basic::err::kInvalidProcedureCall,
                            "Invalid procedure call or argument");
}
[[noreturn]] void FueraDeRango() { throw basic::RuntimeError(9, "Subscript out of range"); }

// The byte counts of the original are 32-bit: characters times two.
constexpr qsizetype kMaxCaracteres = INT32_MAX / 2;

}  // namespace

void cStringBuilder::ChunkSize(int iChunkSize) {
  if (iChunkSize <= 0) ArgumentoInvalido();
  if (iChunkSize > kMaxCaracteres) throw basic::RuntimeError(6, "Overflow");
  chunk_ = iChunkSize;
}

void cStringBuilder::Crecer(qsizetype needed) {
  if (needed > kMaxCaracteres) throw basic::RuntimeError(6, "Overflow");
  if (needed <= capacidad_) return;
  // Rounds the shortfall up to whole chunks: from 0, with chunks of 8192, a need of 8193 gives
  // 16384 / 8192 = 2 chunks. The rounded figure can pass the limit even when the need does not,
  // hence the second check.
  const qsizetype chunks = (needed - capacidad_ + chunk_ - 1) / chunk_;
  const qsizetype nueva = capacidad_ + chunks * chunk_;
  if (nueva > kMaxCaracteres) throw basic::RuntimeError(6, "Overflow");
  capacidad_ = static_cast<int>(nueva);
}

void cStringBuilder::TheString(const QString& sThis) {
  if (sThis.isEmpty()) {
    Clear();
    return;
  }
  Crecer(sThis.size());
  texto_ = sThis;
}

void cStringBuilder::Clear() {
  texto_ = QString();
  capacidad_ = 0;
}

void cStringBuilder::AppendNL(const QString& sThis) {
  Append(sThis);
  Append(QStringLiteral("\r\n"));
}

void cStringBuilder::Append(const QString& sThis) {
  Crecer(texto_.size() + sThis.size());
  texto_.append(sThis);
}

void cStringBuilder::Insert(int iIndex, const QString& sThis) {
  if (iIndex < 0) ArgumentoInvalido();
  if (iIndex > texto_.size()) FueraDeRango();
  Crecer(texto_.size() + sThis.size());
  texto_.insert(iIndex, sThis);
}

void cStringBuilder::Remove(int iIndex, int lLen) {
  if (iIndex < 0 || lLen < 0) ArgumentoInvalido();
  // Widened before adding, since two large int values would overflow. Removing 0 characters at the
  // very end is allowed.
  if (iIndex > texto_.size() || qsizetype(iIndex) + lLen > texto_.size()) FueraDeRango();
  texto_.remove(iIndex, lLen);
}

int cStringBuilder::Find(QString sToFind, int lStartIndex, int compare) const {
  const qsizetype desde = lStartIndex > 0 ? lStartIndex - 1 : 0;
  if (desde > texto_.size()) return 0;
  // An empty search text matches at the start position, but only if a character stands there.
  if (sToFind.isEmpty()) return desde < texto_.size() ? static_cast<int>(desde + 1) : 0;
  const qsizetype pos = texto_.indexOf(
      sToFind, desde, compare == vbTextCompare ? Qt::CaseInsensitive : Qt::CaseSensitive);
  return pos < 0 ? 0 : static_cast<int>(pos + 1);
}

// Stops once the slack is one chunk or less: 24576 for 100 characters drops to 8192, not to 0.
void cStringBuilder::HeapMinimize() {
  while (capacidad_ - texto_.size() > chunk_) capacidad_ -= chunk_;
  texto_.squeeze();
}

}  // namespace json
