#pragma once
// cStringBuilder: builds a long text from many pieces. Its figures are those
// of the original's chunked buffer (Capacity grows in whole chunks of
// ChunkSize characters, 8192 from creation; HeapMinimize gives back whole
// chunks), while the memory behind it is taken only when needed and grows
// geometrically, so n appends cost O(n) and a new builder allocates nothing.
// Counts are in 16-bit characters.
#include <QString>

namespace json {

class cStringBuilder {
 public:
  enum Comparacion { vbBinaryCompare = 0, vbTextCompare = 1 };

  int Length() const { return static_cast<int>(texto_.size()); }
  int Capacity() const { return capacidad_; }
  int ChunkSize() const { return chunk_; }
  // Not above 0 raises 5 "Invalid procedure call or argument".
  void ChunkSize(int iChunkSize);
  QString toString() const { return texto_; }
  void TheString(const QString& sThis);
  void Clear();
  void AppendNL(const QString& sThis);
  void Append(const QString& sThis);
  void AppendByVal(QString sThis) { Append(sThis); }
  // Before the character at zero-based iIndex; beyond the content raises
  // 9 "Subscript out of range", a negative index 5; nothing changes then.
  void Insert(int iIndex, const QString& sThis);
  void InsertByVal(int iIndex, QString sThis) { Insert(iIndex, sThis); }
  void Remove(int iIndex, int lLen);
  // One-based position of sToFind at or after lStartIndex (from the start when
  // not above 0), 0 when it does not lie wholly in the content.
  int Find(QString sToFind, int lStartIndex = 0, int compare = vbBinaryCompare) const;
  void HeapMinimize();

 private:
  // Raises 6 "Overflow" when `needed` characters cannot be counted in bytes.
  void Crecer(qsizetype needed);

  QString texto_;
  int capacidad_ = 0;
  int chunk_ = 8192;
};

}  // namespace json
