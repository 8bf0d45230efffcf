/*
 * An exception that carries a numeric code, a description and an optional source, so handlers can
 * branch on Number() instead of parsing text.
 */
#pragma once
// The error raised by a failing operation, numbered as the original platform
// numbers its errors.
#include <stdexcept>
#include <string>

namespace basic {

namespace err {
inline constexpr long kInvalidProcedureCall = 5;
inline constexpr long kTypeMismatch = 13;
inline constexpr long kFileNotFound = 53;
inline constexpr long kPathNotFound = 76;
inline constexpr long kNoCurrentRecord = 3021;
inline constexpr long kInvalidArgument = 3001;
inline constexpr long kCloseDuringEdit = 3219;
inline constexpr long kItemNotFound = 3265;
inline constexpr long kWrongValueType = 3421;
inline constexpr long kObjectClosed = 3704;
inline constexpr long kObjectOpen = 3705;
inline constexpr long kNoConnection = 3709;
// The negative codes are 32-bit values with the top bit set, read as signed: 0x80004005 is
// 2147500037, and minus 2^32 that gives -2147467259. Compare them as signed numbers, since a
// 64-bit long does not equal the positive hex form.
inline constexpr long kUnspecified = -2147467259;  // 0x80004005, also a lost link
inline constexpr long kCommandError = -2147217900;
inline constexpr long kNoSuchTable = -2147217865;
inline constexpr long kIntegrityViolation = -2147217873;
inline constexpr long kLoginFailed = -2147217843;
inline constexpr long kTimeout = -2147217871;
}  // namespace err

class RuntimeError : public std::runtime_error {
 public:
  // The base class is initialised first and copies the text before it is moved into description_,
  // so what() and Description() agree.
  RuntimeError(long number, std::string description, std::string source = {})
      : std::runtime_error(description),
        number_(number),
        description_(std::move(description)),
        source_(std::move(source)) {}

  long Number() const { return number_; }
  const std::string& Description() const { return description_; }
  const std::string& Source() const { return source_; }

 private:
  long number_;
  std::string description_;
  std::string source_;
};

}  // namespace basic
