/*
 * Translates a batch of T-SQL into a list of units for SQLite, the embedded database. The batch is
 * cut into tokens, SplitBatch groups these into statements, and TranslateTsql turns a statement
 * into a control unit (transaction, block, condition) or hands it to a StatementRewriter, whose
 * text becomes the unit's SQL. There is no syntax tree: the rewriter keeps its tokens as read and
 * edits strings that run parallel to them, in passes whose order matters. What depends on column
 * types comes from the caller's lookup, and names of other databases gather in the result across
 * statements. Unsupported or malformed input throws AdapterError, so no partial translation is
 * returned.
 */
#include "platform/adodb/tsql_adapter.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "platform/basic/date.h"
#include "platform/basic/text.h"

namespace adodb {
namespace {

// ---------------------------------------------------------------- tokens

struct Tok {
  // The kind decides what `value` holds: it is empty for spaces, comments and numbers, upper-cased
  // for words, equal to `text` for punctuation, and free of quotes for strings and quoted names. A
  // quoted name keeps its case and its own kind, so [From] is not mistaken for the keyword FROM.
  enum Kind { kSpace, kComment, kString, kWord, kQuoted, kNumber, kPunct };
  Kind kind;
  std::string text;   // as written
  std::string value;  // string contents / identifier name / upper-cased word
};

// Bytes from 0x80 up count as letters, so a name with accented characters stays one token whatever
// its encoding. '@' and '#' may begin a word, which makes @@IDENTITY and #temp single tokens.
bool IsWordStart(unsigned char c) {
  return std::isalpha(c) || c == '_' || c == '@' || c == '#' || c >= 0x80;
}
bool IsWordChar(unsigned char c) {
  return std::isalnum(c) || c == '_' || c == '@' || c == '#' || c == '$' || c >= 0x80;
}

[[noreturn]] void Syntax(const std::string& near) {
  throw AdapterError(102, "Incorrect syntax near '" + near + "'.");
}

// Reads quoted text from `i` (just past the opening quote) up to `close`, a
// doubled `close` standing for itself; `i` ends past the closing quote.
bool ReadQuoted(std::string_view s, size_t& i, char close, std::string& value) {
  while (i < s.size()) {
    if (s[i] == close) {
      if (i + 1 < s.size() && s[i + 1] == close) {
        value += close;
        i += 2;
        continue;
      }
      ++i;
      return true;
    }
    value += s[i++];
  }
  // The text ran out before the closing quote; `value` holds what was read so far, and the callers
  // put it in their message.
  return false;
}

std::vector<Tok> Tokenize(std::string_view s) {
  std::vector<Tok> out;
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t start = i;
    if (std::isspace(c)) {
      while (i < n && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      out.push_back({Tok::kSpace, std::string(s.substr(start, i - start)), {}});
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n' && s[i] != '\r') ++i;
      out.push_back({Tok::kComment, std::string(s.substr(start, i - start)), {}});
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      size_t end = s.find("*/", i + 2);
      if (end == std::string_view::npos) throw AdapterError(113, "Missing end comment mark '*/'.");
      i = end + 2;
      out.push_back({Tok::kComment, std::string(s.substr(start, i - start)), {}});
    } else if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < n && s[i + 1] == '\'')) {
      // One step for the N prefix when there is one, then one for the quote. The prefix stays out
      // of `value`, so N'abc' and 'abc' are written out alike.
      if (c != '\'') ++i;
      ++i;
      std::string value;
      if (!ReadQuoted(s, i, '\'', value)) {
        throw AdapterError(105,
                           "Unclosed quotation mark after the character string '" + value + "'.");
      }
      out.push_back({Tok::kString, std::string(s.substr(start, i - start)), std::move(value)});
    } else if (c == '"' || c == '[') {
      const char close = c == '"' ? '"' : ']';
      ++i;
      std::string value;
      if (!ReadQuoted(s, i, close, value)) {
        throw AdapterError(105, "Unclosed quotation mark after the identifier '" + value + "'.");
      }
      out.push_back({Tok::kQuoted, std::string(s.substr(start, i - start)), std::move(value)});
    } else if (std::isdigit(c) ||
               (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      while (i < n && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
      // An 'e' belongs to the number only when a digit or a sign follows: 1.5E+3 is one token,
      // while in "1e" the number is 1 and the 'e' starts a word.
      if (i < n && (s[i] == 'e' || s[i] == 'E') && i + 1 < n &&
          (std::isdigit(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '-' ||
           s[i + 1] == '+')) {
        i += 2;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
      }
      out.push_back({Tok::kNumber, std::string(s.substr(start, i - start)), {}});
    } else if (IsWordStart(c)) {
      while (i < n && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
      std::string text(s.substr(start, i - start));
      out.push_back({Tok::kWord, text, basic::ToUpper(text)});
    } else {
      // Pairs are taken whole because later code looks a fixed number of tokens away from a
      // literal. If ">=" were two tokens, DateContext would find ">" where it expects the column.
      static const char* kTwo[] = {"<=", ">=", "<>", "!=", "!<", "!>", "||"};
      std::string text(1, static_cast<char>(c));
      for (const char* two : kTwo) {
        if (i + 1 < n && s[i] == two[0] && s[i + 1] == two[1]) text = two;
      }
      i += text.size();
      out.push_back({Tok::kPunct, text, text});
    }
  }
  return out;
}

// `upper` has to be given in upper case, as it is compared with the upper-cased word. Quoted names
// do not match.
bool IsWord(const Tok& t, std::string_view upper) {
  return t.kind == Tok::kWord && t.value == upper;
}
bool IsPunct(const Tok& t, std::string_view p) { return t.kind == Tok::kPunct && t.text == p; }
// Keywords pass this test too; where a keyword would do harm, the callers also ask IsReserved.
bool IsName(const Tok& t) { return t.kind == Tok::kWord || t.kind == Tok::kQuoted; }
bool IsComparison(const Tok& t) {
  if (t.kind != Tok::kPunct) return false;
  for (std::string_view op : {"=", "<", ">", "<=", ">=", "<>", "!=", "!<", "!>"}) {
    if (t.text == op) return true;
  }
  return false;
}

bool IsOneOf(std::string_view upper, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), upper) != words.end();
}

// Words that are never a table alias.
bool IsReserved(const std::string& upper) {
  return IsOneOf(
      upper,
      {"WHERE", "ON",    "INNER",  "LEFT",  "RIGHT",   "FULL",      "OUTER",  "CROSS",  "JOIN",
       "ORDER", "GROUP", "HAVING", "UNION", "EXCEPT",  "INTERSECT", "SET",    "VALUES", "SELECT",
       "FROM",  "WITH",  "AS",     "AND",   "OR",      "NOT",       "LIMIT",  "INTO",   "USING",
       "WHEN",  "THEN",  "ELSE",   "END",   "DEFAULT", "OUTPUT",    "OPTION", "FOR",    "NATURAL"});
}

bool IsHintWord(const Tok& t) {
  return t.kind == Tok::kWord &&
         IsOneOf(t.value,
                 {"NOLOCK",          "ROWLOCK",       "UPDLOCK",           "HOLDLOCK",
                  "READUNCOMMITTED", "READCOMMITTED", "READCOMMITTEDLOCK", "REPEATABLEREAD",
                  "SERIALIZABLE",    "TABLOCK",       "TABLOCKX",          "PAGLOCK",
                  "XLOCK",           "NOWAIT",        "READPAST",          "INDEX",
                  "FASTFIRSTROW",    "NOEXPAND",      "FORCESEEK",         "FORCESCAN"});
}

// -------------------------------------------------------------- dates

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

// There is no overflow check and no digit check: callers pass at most four characters that
// AllDigits has already accepted.
int ToInt(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// Succeeds only with exactly `count` parts, all of them non-empty digits: "16/03/2026" gives
// three, "16//2026" none. Failure means "not this form", which lets the caller try another
// separator. The parts are views into `s`, so its text must outlive them.
std::optional<std::vector<std::string_view>> SplitParts(std::string_view s, char sep,
                                                        size_t count) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t pos = s.find(sep, start);
    parts.push_back(
        s.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
    if (pos == std::string_view::npos) break;
    start = pos + 1;
  }
  if (parts.size() != count) return std::nullopt;
  for (auto p : parts) {
    if (!AllDigits(p)) return std::nullopt;
  }
  return parts;
}

}  // namespace

// There are two ways to fail. Text in a form not known here gives an empty string, and the caller
// then leaves the literal as written; text in a known form whose parts make no date throws error
// 242. Slashed dates are read day first: '16/03/2026 8:05' becomes year 2026, month 3, day 16,
// 8:05:00.
std::string NormalizeDateLiteral(std::string_view raw) {
  std::string text = basic::Trim(raw);
  std::string_view s = text;
  std::string_view date_part = s;
  std::string_view time_part;
  // The first blank or capital T separates date from time, so '2026-03-16T08:05' and '2026-03-16
  // 08:05' are read alike. `sep` is kept because the compact form below must know that no
  // separator was there at all.
  size_t sep = s.find_first_of(" T");
  if (sep != std::string_view::npos) {
    date_part = s.substr(0, sep);
    time_part = s.substr(sep + 1);
    while (!time_part.empty() && time_part.front() == ' ') time_part.remove_prefix(1);
  }
  int year = 0, month = 0, day = 0;
  if (auto dmy = SplitParts(date_part, '/', 3)) {
    const size_t year_digits = (*dmy)[2].size();
    if ((*dmy)[0].size() > 2 || (*dmy)[1].size() > 2 || (year_digits != 4 && year_digits != 2))
      return "";
    day = ToInt((*dmy)[0]);
    month = ToInt((*dmy)[1]);
    year = ToInt((*dmy)[2]);
    // Two-digit years in the runtime's window: 00-29 this century, 30-99 the last.
    if (year_digits == 2) year += year < 30 ? 2000 : 1900;
  } else if (auto ymd = SplitParts(date_part, '-', 3)) {
    if ((*ymd)[0].size() != 4 || (*ymd)[1].size() > 2 || (*ymd)[2].size() > 2) return "";
    year = ToInt((*ymd)[0]);
    month = ToInt((*ymd)[1]);
    day = ToInt((*ymd)[2]);
  } else if (date_part.size() == 8 && AllDigits(date_part) && time_part.empty() &&
             sep == std::string_view::npos) {
    // The compact form is accepted only without a time: '20260316' is read as 2026, 03 and 16,
    // while '20260316 10:00' falls through to the empty result.
    year = ToInt(date_part.substr(0, 4));
    month = ToInt(date_part.substr(4, 2));
    day = ToInt(date_part.substr(6, 2));
  } else {
    return "";
  }
  int hour = 0, minute = 0, second = 0;
  if (!time_part.empty()) {
    // Fractions of a second are dropped.
    std::string_view t = time_part.substr(0, time_part.find('.'));
    // Three parts are tried before two, as hh:mm:ss and hh:mm differ only in their count; with
    // two, the seconds stay 0. A suffix such as "PM" is not made of digits, so the whole literal
    // is returned as unrecognised.
    auto hms = SplitParts(t, ':', 3);
    auto hm = hms ? hms : SplitParts(t, ':', 2);
    if (!hm) return "";
    for (auto p : *hm) {
      if (p.size() > 2) return "";
    }
    hour = ToInt((*hm)[0]);
    minute = ToInt((*hm)[1]);
    if (hm->size() == 3) second = ToInt((*hm)[2]);
  }
  auto date = basic::Date::FromParts(year, month, day, hour, minute, second);
  if (!date) {
    throw AdapterError(242,
                       "The conversion of a varchar data type to a datetime data type resulted in "
                       "an out-of-range value.");
  }
  return date->ToIso();
}

namespace {

// ---------------------------------------------------------- statements

// The tokens of one statement with the rewrites applied to `out`.
class StatementRewriter {
 public:
  // The database name, the lookup and the database list are held by reference and must outlive the
  // rewriter. Several rewriters of one batch share the same list, so names found by an earlier
  // statement are already in it.
  StatementRewriter(std::vector<Tok> toks, const std::string& main_database,
                    const ColumnKindLookup& lookup, std::vector<std::string>& databases,
                    bool text_collation)
      : t_(std::move(toks)),
        main_(main_database),
        lookup_(lookup),
        databases_(databases),
        text_collation_(text_collation) {
    // out_ starts as a valid spelling of every token: a comment becomes a blank so that the words
    // around it do not join, [Name] becomes "Name", and a string loses its N prefix. Passes then
    // replace, empty or prefix single entries, and the text is put together only at the end of
    // Run.
    out_.resize(t_.size());
    prefix_.resize(t_.size());
    for (size_t i = 0; i < t_.size(); ++i) {
      const Tok& t = t_[i];
      switch (t.kind) {
        case Tok::kComment:
          out_[i] = " ";
          break;
        case Tok::kString:
          out_[i] = Quote(t.value, '\'');
          break;
        case Tok::kQuoted:
          out_[i] = Quote(t.value, '"');
          break;
        default:
          out_[i] = t.text;
      }
      if (t.kind != Tok::kSpace && t.kind != Tok::kComment) sig_.push_back(i);
    }
  }

  std::string Run() {
    // The order matters. MatchParens gives the later passes their bounds; CollectTables must
    // precede DropHints, which asks whether a name is a table, and the passes that look up
    // columns. RewriteFunctions leaves the type of a CONVERT as quoted text that
    // RewriteConcatenation reads, and RewriteConcatenation records the chains that
    // RewriteTextCollation encloses.
    MatchParens();
    ApplyNames();
    CollectTables();
    DropHints();
    RewriteFunctions();
    RewriteTop();
    RewriteDelete();
    RewriteDates();
    RewriteConcatenation();
    if (text_collation_) RewriteTextCollation();
    std::string sql;
    for (size_t i = 0; i < t_.size(); ++i) {
      sql += prefix_[i];
      sql += out_[i];
    }
    sql += suffix_;
    return basic::Trim(sql);
  }

 private:
  // The reverse of ReadQuoted: a quote inside the value is doubled, so it's comes out as 'it''s'.
  static std::string Quote(const std::string& value, char q) {
    std::string s(1, q);
    for (char c : value) {
      s += c;
      if (c == q) s += c;
    }
    s += q;
    return s;
  }

  // `k` counts significant tokens, without spaces and comments, and so do match_, depth_, clause_
  // and insert_position_. out_ and prefix_ are indexed by all tokens, which is why they are
  // reached through sig_[k]; mixing the two indexes would edit the wrong token.
  const Tok& S(size_t k) const { return t_[sig_[k]]; }
  size_t N() const { return sig_.size(); }
  void Remove(size_t k) { out_[sig_[k]].clear(); }

  void MatchParens() {
    // A parenthesis gets the depth of what surrounds it and its contents one more: in f(a) the
    // depths are 0, 0, 1, 0. Unbalanced input throws here, so the passes that follow may use
    // match_ of a parenthesis without testing it.
    match_.assign(N(), SIZE_MAX);
    depth_.assign(N(), 0);
    std::vector<size_t> stack;
    for (size_t k = 0; k < N(); ++k) {
      depth_[k] = static_cast<int>(stack.size());
      if (IsPunct(S(k), "(")) {
        stack.push_back(k);
      } else if (IsPunct(S(k), ")")) {
        if (stack.empty()) Syntax(")");
        match_[k] = stack.back();
        match_[stack.back()] = k;
        stack.pop_back();
        depth_[k] = static_cast<int>(stack.size());
      }
    }
    if (!stack.empty()) Syntax("(");
  }

  // Owner prefixes and three-part names.
  void ApplyNames() {
    // Shortens name chains to what SQLite accepts: dbo.T becomes T, and Sales.dbo.T or Sales..T
    // becomes "Sales".T. A name that follows a dot is skipped, since the chain was handled from
    // its first part. A chain such as C.FECHA, with no dbo or empty part, stays as it is.
    for (size_t k = 0; k < N(); ++k) {
      if (!IsName(S(k)) || (k > 0 && IsPunct(S(k - 1), "."))) continue;
      // The chain name . name . name (an empty part allowed: db..table).
      std::vector<size_t> parts{k};  // SIZE_MAX for an empty part
      size_t j = k;
      while (j + 1 < N() && IsPunct(S(j + 1), ".")) {
        if (j + 2 < N() && IsName(S(j + 2))) {
          parts.push_back(j + 2);
          j += 2;
        } else if (j + 2 < N() && IsPunct(S(j + 2), ".")) {
          // Moving one token instead of two leaves `j` on the first dot, so the next turn sees the
          // second dot followed by a name. For db..T the parts become db, SIZE_MAX, T.
          parts.push_back(SIZE_MAX);
          j += 1;
        } else {
          break;
        }
      }
      if (parts.size() < 2) continue;
      auto is_owner = [&](size_t p) {
        return parts[p] == SIZE_MAX || basic::EqualsNoCase(S(parts[p]).value, "dbo");
      };
      auto part_name = [&](size_t p) {
        const Tok& t = S(parts[p]);
        return t.kind == Tok::kQuoted ? t.value : t.text;
      };
      // The tokens from the chain start up to (not including) part `p`.
      auto drop_before = [&](size_t p) {
        for (size_t m = k; m < (parts[p] == SIZE_MAX ? parts[p + 1] : parts[p]); ++m) Remove(m);
      };
      if (parts.size() >= 3 && parts[0] != SIZE_MAX && is_owner(1) && parts[2] != SIZE_MAX) {
        const std::string database = part_name(0);
        drop_before(2);
        // The batch's own database needs no qualifier, and "main" is SQLite's name for it. Other
        // names are written before the table and recorded once, compared without case, however
        // many tables use them.
        if (!basic::EqualsNoCase(database, main_) && !basic::EqualsNoCase(database, "main")) {
          prefix_[sig_[parts[2]]] = Quote(database, '"') + ".";
          if (std::none_of(databases_.begin(), databases_.end(), [&](const std::string& d) {
                return basic::EqualsNoCase(d, database);
              })) {
            databases_.push_back(database);
          }
        }
      } else if (is_owner(0) && parts[1] != SIZE_MAX) {
        drop_before(1);
      }
      k = j;
    }
  }

  // Last part of the name chain ending at k (or starting at k).
  std::string ChainTail(size_t k, size_t* end = nullptr) const {
    size_t j = k;
    while (j + 2 < N() && IsPunct(S(j + 1), ".") && IsName(S(j + 2))) j += 2;
    if (end) *end = j;
    const Tok& t = S(j);
    return t.kind == Tok::kQuoted ? t.value : t.text;
  }

  // Fills tables_ and aliases_ from the original tokens. FROM dbo.CLIENTES C, PEDIDOS AS P gives
  // the tables CLIENTES and PEDIDOS and the aliases C and P. Only FROM goes on after a comma. In
  // DELETE FROM T the word after DELETE is reserved, so T is collected by FROM and not twice.
  void CollectTables() {
    for (size_t k = 0; k + 1 < N(); ++k) {
      const Tok& t = S(k);
      if (t.kind != Tok::kWord || !IsOneOf(t.value, {"FROM", "JOIN", "UPDATE", "INTO", "DELETE"}))
        continue;
      size_t j = k + 1;
      while (j < N()) {
        if (!IsName(S(j)) || (S(j).kind == Tok::kWord && IsReserved(S(j).value))) break;
        size_t end = j;
        std::string table = ChainTail(j, &end);
        tables_.push_back(table);
        j = end + 1;
        if (j < N() && IsWord(S(j), "AS")) ++j;
        if (j < N() && IsName(S(j)) && !(S(j).kind == Tok::kWord && IsReserved(S(j).value)) &&
            !IsPunct(S(j), "(")) {
          aliases_[basic::ToUpper(S(j).kind == Tok::kQuoted ? S(j).value : S(j).text)] = table;
          ++j;
        }
        // Hints between the table and the next item.
        if (j < N() && IsWord(S(j), "WITH") && j + 1 < N() && IsPunct(S(j + 1), "("))
          j = match_[j + 1] + 1;
        // Steps over a bare hint group, so that in FROM A (NOLOCK), B the comma is still reached
        // and B is collected.
        if (j < N() && IsPunct(S(j), "(") && match_[j] != SIZE_MAX) j = match_[j] + 1;
        if (j < N() && IsPunct(S(j), ",") && IsOneOf(t.value, {"FROM"})) {
          ++j;
          continue;
        }
        break;
      }
    }
  }

  // The name at k is a table or alias of the statement (a bare hint group
  // follows one; a column list or a call does not).
  bool NamesTable(size_t k) const {
    const std::string name = S(k).kind == Tok::kQuoted ? S(k).value : S(k).text;
    if (aliases_.count(basic::ToUpper(name))) return true;
    return std::any_of(tables_.begin(), tables_.end(),
                       [&](const std::string& t) { return basic::EqualsNoCase(t, name); });
  }

  // The first word must be a hint and the rest may only be names, numbers, commas, parentheses or
  // "=", which admits (INDEX(IX_A), NOLOCK) and (INDEX = 1). Since any name passes after the first
  // word, the callers also check what stands before the group.
  bool HintGroup(size_t open) const {
    if (!IsPunct(S(open), "(") || match_[open] == SIZE_MAX) return false;
    if (open + 1 >= N() || !IsHintWord(S(open + 1))) return false;
    for (size_t m = open + 1; m < match_[open]; ++m) {
      const Tok& t = S(m);
      if (!(IsHintWord(t) || IsPunct(t, ",") || IsName(t) || IsPunct(t, "(") || IsPunct(t, ")") ||
            t.kind == Tok::kNumber || IsPunct(t, "="))) {
        return false;
      }
    }
    return true;
  }

  // WITH (NOLOCK) is recognised by its keyword. A bare T (NOLOCK) looks like a call or a column
  // list, so the name before it must be a known table and must not directly follow INTO. Removed
  // hints have no counterpart to write in SQLite.
  void DropHints() {
    for (size_t k = 0; k < N(); ++k) {
      if (IsWord(S(k), "WITH") && k + 1 < N() && HintGroup(k + 1)) {
        const size_t close = match_[k + 1];
        for (size_t m = k; m <= close; ++m) Remove(m);
        k = close;
      } else if (k > 0 && IsPunct(S(k), "(") && IsName(S(k - 1)) && HintGroup(k) &&
                 NamesTable(k - 1) && !(k >= 2 && IsWord(S(k - 2), "INTO"))) {
        const size_t close = match_[k];
        for (size_t m = k; m <= close; ++m) Remove(m);
        k = close;
      }
    }
  }

  // Arguments that name a type or a date part become text for our functions.
  void RewriteFunctions() {
    for (size_t k = 0; k + 1 < N(); ++k) {
      const Tok& t = S(k);
      if (t.kind != Tok::kWord || !IsPunct(S(k + 1), "(")) continue;
      const size_t open = k + 1;
      const size_t close = match_[open];
      if (t.value == "ISNULL") {
        out_[sig_[k]] = "ifnull";
      } else if (IsOneOf(t.value, {"CONVERT", "DATEPART", "DATEADD", "DATEDIFF", "DATENAME"})) {
        // Gathers the first argument up to its own comma and writes it back as one lower-case
        // string: CONVERT(varchar(10), F, 103) becomes CONVERT('varchar(10)', F, 103). The depth
        // test keeps the comma of decimal(10,2), one level deeper, from ending the argument. An
        // empty argument or a missing comma is a syntax error.
        size_t m = open + 1;
        std::string arg;
        while (m < close && !(IsPunct(S(m), ",") && depth_[m] == depth_[open] + 1)) {
          arg += S(m).text;
          Remove(m);
          ++m;
        }
        if (arg.empty() || m >= close) Syntax(t.text);
        out_[sig_[open + 1]] = Quote(basic::ToLower(arg), '\'');
      } else if (t.value == "CAST") {
        // CAST(x AS datetime) keeps the ISO text instead of SQLite's numeric affinity.
        size_t as = SIZE_MAX;
        for (size_t m = open + 1; m < close; ++m) {
          // The depth test passes over the AS of a CAST nested inside this one, which belongs to
          // that inner call.
          if (IsWord(S(m), "AS") && depth_[m] == depth_[open] + 1) as = m;
        }
        if (as == SIZE_MAX || as + 1 >= close) Syntax(t.text);
        if (IsOneOf(S(as + 1).value, {"DATETIME", "DATE", "SMALLDATETIME", "DATETIME2", "TIME"})) {
          // CAST(F AS datetime) comes out as convert('datetime', F): the type moves to the front
          // as a prefix of the operand's first token, and everything from AS to the parenthesis is
          // emptied. CASTs to types not listed here stay as written.
          out_[sig_[k]] = "convert";
          prefix_[sig_[open + 1]] = "'" + basic::ToLower(S(as + 1).text) + "', ";
          for (size_t m = as; m < close; ++m) Remove(m);
        }
      } else if (t.value == "LEFT" || t.value == "RIGHT") {
        // Keywords of SQLite's joins: called by their quoted names.
        out_[sig_[k]] = Quote(basic::ToLower(t.text), '"');
      } else if (t.value == "GETDATE" && close == open + 1) {
        out_[sig_[k]] = "getdate";
      }
    }
    for (size_t k = 0; k < N(); ++k) {
      if (S(k).kind == Tok::kWord && (S(k).value == "@@IDENTITY")) {
        out_[sig_[k]] = "last_insert_rowid()";
      }
      // SQL Server's collations by name: ours for the case-insensitive ones.
      if (IsWord(S(k), "COLLATE") && k + 1 < N() && IsName(S(k + 1))) {
        const std::string name =
            basic::ToUpper(S(k + 1).kind == Tok::kQuoted ? S(k + 1).value : S(k + 1).text);
        // The longer mark is tested first because "_CI" is also found in a name such as
        // Modern_Spanish_CI_AI. SQLSRV and SQLSRV_AI are not built into SQLite, so the connection
        // that runs the SQL has to register them. A name with none of these marks is left alone.
        if (name.find("_CI_AI") != std::string::npos) {
          out_[sig_[k + 1]] = "SQLSRV_AI";
        } else if (name.find("_CI") != std::string::npos) {
          out_[sig_[k + 1]] = "SQLSRV";
        } else if (name.find("_CS") != std::string::npos ||
                   name.find("_BIN") != std::string::npos) {
          out_[sig_[k + 1]] = "BINARY";
        }
      }
    }
  }

  void RewriteTop() {
    // Moves the count from the front of a SELECT to its end: SELECT TOP 5 A FROM T ORDER BY A
    // becomes SELECT A FROM T ORDER BY A LIMIT 5. A batch statement may hold several, so nested
    // SELECTs are treated one by one.
    for (size_t k = 0; k + 1 < N(); ++k) {
      if (!IsWord(S(k), "SELECT")) continue;
      size_t j = k + 1;
      if (j < N() && (IsWord(S(j), "DISTINCT") || IsWord(S(j), "ALL"))) ++j;
      if (j >= N() || !IsWord(S(j), "TOP")) continue;
      const size_t top = j;
      std::string count;
      size_t last;
      if (j + 1 < N() && S(j + 1).kind == Tok::kNumber) {
        count = S(j + 1).text;
        last = j + 1;
      } else if (j + 1 < N() && IsPunct(S(j + 1), "(")) {
        last = match_[j + 1];
        // The count is taken from out_ and not from the tokens, so functions inside the
        // parentheses keep the spelling that RewriteFunctions gave them. It must be copied before
        // Remove empties those entries.
        for (size_t m = j + 1; m <= last; ++m) count += out_[sig_[m]];
      } else {
        Syntax("TOP");
      }
      bool percent = false;
      if (last + 1 < N() && IsWord(S(last + 1), "PERCENT")) {
        percent = true;
        ++last;
      }
      if (last + 2 < N() && IsWord(S(last + 1), "WITH") && IsWord(S(last + 2), "TIES")) last += 2;
      for (size_t m = top; m <= last; ++m) Remove(m);
      if (percent) {
        // All the rows need no LIMIT, so TOP 100 PERCENT just disappears; another percentage has
        // no equivalent here and is refused.
        if (count != "100" && count != "(100)") {
          throw AdapterError(102, "TOP ... PERCENT is not supported by the embedded database.");
        }
        continue;
      }
      // The end of this SELECT: the parenthesis that encloses it, or the statement's end.
      size_t end = SIZE_MAX;
      for (size_t m = k + 1; m < N(); ++m) {
        // The enclosing parenthesis has a depth one below the SELECT's, while those of calls
        // inside it have at least the same depth. A SELECT at depth 0 finds none, and its LIMIT
        // goes to the end of the statement.
        if (IsPunct(S(m), ")") && depth_[m] < depth_[k]) {
          end = m;
          break;
        }
      }
      const std::string limit = " LIMIT " + count + " ";
      if (end == SIZE_MAX) {
        suffix_ += limit;
      } else {
        // Placed before the closing parenthesis, so the limit stays inside the subquery and after
        // its ORDER BY.
        prefix_[sig_[end]] += limit;
      }
    }
  }

  void RewriteDelete() {
    // SQLite requires the FROM that T-SQL lets one omit, and has no TRUNCATE: DELETE T and
    // TRUNCATE TABLE T both become DELETE FROM T.
    if (N() >= 2 && IsWord(S(0), "DELETE") && !IsWord(S(1), "FROM")) {
      prefix_[sig_[1]] = "FROM ";
    }
    if (N() >= 2 && IsWord(S(0), "TRUNCATE") && IsWord(S(1), "TABLE")) {
      out_[sig_[0]] = "DELETE";
      out_[sig_[1]] = "FROM";
    }
  }

  // The start of the name chain whose last part is at `k`.
  size_t ChainStart(size_t k) const {
    while (k >= 2 && IsPunct(S(k - 1), ".") && IsName(S(k - 2))) k -= 2;
    return k;
  }

  ColumnKind KindOfChain(size_t start) const {
    // Without a lookup the kind is unknown. For C.FECHA the qualifier is resolved through
    // aliases_, so CLIENTES alone is asked about when C stands for it; a qualifier that is no
    // alias is taken as the table's name. A bare column is asked of all the tables collected from
    // the statement.
    if (!lookup_) return ColumnKind::kUnknown;
    size_t end = start;
    std::string column = ChainTail(start, &end);
    std::vector<std::string> tables;
    if (end > start) {
      const Tok& q = S(end - 2);
      std::string qualifier = q.kind == Tok::kQuoted ? q.value : q.text;
      auto it = aliases_.find(basic::ToUpper(qualifier));
      tables.push_back(it != aliases_.end() ? it->second : qualifier);
    } else {
      tables = tables_;
    }
    return lookup_(tables, column);
  }

  // Kind of the column next to a comparison at `op`, looking on the side
  // away from the literal; nullopt when that operand is not a column.
  std::optional<ColumnKind> ColumnBefore(size_t k) const {
    if (!IsName(S(k)) || (S(k).kind == Tok::kWord && IsReserved(S(k).value))) return std::nullopt;
    return KindOfChain(ChainStart(k));
  }
  std::optional<ColumnKind> ColumnAfter(size_t k) const {
    if (k >= N() || !IsName(S(k)) || (S(k).kind == Tok::kWord && IsReserved(S(k).value)))
      return std::nullopt;
    if (k + 1 < N() && IsPunct(S(k + 1), "(")) return std::nullopt;
    return KindOfChain(k);
  }

  std::optional<ColumnKind> DateContext(size_t k) const {
    // Looks for the column a literal is measured against: before a comparison, before BETWEEN,
    // after a comparison, or in an INSERT. In FECHA BETWEEN '01/03/2026' AND '16/03/2026' the
    // second literal finds AND one token back, BETWEEN three back and the column four back, which
    // works because the first bound is a single token.
    if (k >= 1 && IsComparison(S(k - 1)) && k >= 2) {
      // A call such as CONVERT(varchar(10), FECHA, 103) = '16/03/2026' compares text.
      if (IsPunct(S(k - 2), ")")) return std::nullopt;
      return ColumnBefore(k - 2);
    }
    if (k >= 2 && IsWord(S(k - 1), "BETWEEN")) return ColumnBefore(k - 2);
    if (k >= 4 && IsWord(S(k - 1), "AND") && IsWord(S(k - 3), "BETWEEN"))
      return ColumnBefore(k - 4);
    if (k + 2 < N() && IsComparison(S(k + 1))) return ColumnAfter(k + 2);
    return InsertValueContext(k);
  }

  // INSERT INTO t (a, b) VALUES (x, y), (z, w): the column of the value at `k`.
  std::optional<ColumnKind> InsertValueContext(size_t k) const {
    const size_t position = insert_position_[k];
    if (position == SIZE_MAX) return std::nullopt;
    if (position >= insert_kinds_.size()) insert_kinds_.resize(position + 1);
    // The answer is kept per place in the row, so an INSERT with many rows resolves a column once
    // and not for every row. "No column" is also an answer worth keeping, hence the nested
    // optional.
    auto& kind = insert_kinds_[position];
    if (!kind) kind.emplace(InsertColumnKind(position));
    return *kind;
  }

  // One pass over an INSERT ... VALUES: the position in its row of every value
  // standing at the top of a row group, whichever row it is in.
  void MapInsertValues() {
    // Sized before the early returns, because InsertValueContext indexes it for literals of
    // statements that are not INSERTs. In VALUES (x, y), (z, w) the tokens x and z get 0, y and w
    // get 1.
    insert_position_.assign(N(), SIZE_MAX);
    insert_kinds_.clear();
    insert_columns_.clear();
    if (N() < 4 || !IsWord(S(0), "INSERT")) return;
    size_t values = SIZE_MAX;
    for (size_t m = 0; m < N(); ++m) {
      if (IsWord(S(m), "VALUES") && depth_[m] == 0) values = m;
    }
    if (values == SIZE_MAX) return;
    for (size_t open = values + 1; open < N() && IsPunct(S(open), "(");) {
      const size_t close = match_[open];
      size_t position = 0;
      for (size_t m = open + 1; m < close; ++m) {
        // Deeper tokens are arguments of a call or parts of a nested expression, not values of the
        // row, so they keep SIZE_MAX and their commas do not advance the place.
        if (depth_[m] != 1) continue;
        if (IsPunct(S(m), ",")) {
          ++position;
        } else {
          insert_position_[m] = position;
        }
      }
      if (close + 2 >= N() || !IsPunct(S(close + 1), ",")) break;
      open = close + 2;
    }
    // The column list: the first group before VALUES; the first token of each name.
    for (size_t m = 0; m < values; ++m) {
      if (!IsPunct(S(m), "(") || depth_[m] != 0) continue;
      size_t first = SIZE_MAX;
      for (size_t c = m + 1; c < match_[m]; ++c) {
        if (IsPunct(S(c), ",")) {
          insert_columns_.push_back(first);
          first = SIZE_MAX;
        } else if (IsName(S(c)) && first == SIZE_MAX) {
          first = c;
        }
      }
      insert_columns_.push_back(first);
      break;
    }
  }

  std::optional<ColumnKind> InsertColumnKind(size_t position) const {
    if (insert_columns_.empty()) {
      // No column list: the table's columns in their order.
      if (!lookup_ || tables_.empty()) return std::nullopt;
      // The lookup is asked by place, counted from 1: the second value of a row is "#2". The table
      // after INTO is the first one collected in such a statement.
      return lookup_({tables_.front()}, "#" + std::to_string(position + 1));
    }
    if (position >= insert_columns_.size() || insert_columns_[position] == SIZE_MAX)
      return std::nullopt;
    return KindOfChain(ChainStart(insert_columns_[position]));
  }

  void RewriteDates() {
    MapInsertValues();
    for (size_t k = 0; k < N(); ++k) {
      if (S(k).kind != Tok::kString) continue;
      const std::string& value = S(k).value;
      if (value.empty() || !std::isdigit(static_cast<unsigned char>(value.front()))) continue;
      auto context = DateContext(k);
      // A literal compared with a text column is data and must not change. An unknown kind still
      // goes through the conversion, so FECHA = '16/03/2026' is rewritten even without a lookup. A
      // literal in no recognised position is left alone.
      if (!context || *context == ColumnKind::kText) continue;
      std::string iso = NormalizeDateLiteral(value);
      if (!iso.empty()) out_[sig_[k]] = Quote(iso, '\'');
    }
  }

  // ------------------------------------------------ string concatenation

  bool IsTextFunction(size_t k) const {
    const Tok& f = S(k);
    if (f.kind != Tok::kWord) return false;
    if (IsOneOf(f.value,
                {"LTRIM", "RTRIM", "TRIM", "UPPER", "LOWER", "SUBSTRING", "SUBSTR", "LEFT", "RIGHT",
                 "REPLACE", "STR", "REPLICATE", "SPACE", "CHAR", "NCHAR", "DATENAME"})) {
      return true;
    }
    const size_t open = k + 1;
    if (IsOneOf(f.value, {"CONVERT"}) && open + 1 < N()) {
      // Reads out_ because RewriteFunctions has moved the whole type into this entry as quoted
      // text: 'varchar(10)' contains CHAR once in upper case, 'datetime' does not.
      std::string type = basic::ToUpper(out_[sig_[open + 1]]);
      return type.find("CHAR") != std::string::npos || type.find("TEXT") != std::string::npos;
    }
    if (IsOneOf(f.value, {"ISNULL", "IFNULL", "COALESCE", "NULLIF"}) && open + 1 < N()) {
      size_t end = 0;
      // The first argument decides: ISNULL(NOMBRE, '') is text when NOMBRE is a text column. This
      // calls back into PrimaryIsText, which ends because each call starts further inside the
      // parentheses.
      return PrimaryIsText(open + 1, &end);
    }
    return false;
  }

  // The primary expression starting at `k` (a literal, a column, a call or a
  // parenthesised expression): whether it is text, and its last token.
  bool PrimaryIsText(size_t k, size_t* end) const {
    const Tok& t = S(k);
    *end = k;
    if (t.kind == Tok::kString) return true;
    if (t.kind == Tok::kNumber) return false;
    if (IsPunct(t, "(")) {
      *end = match_[k];
      return GroupIsText(k);
    }
    if (IsName(t)) {
      if (k + 1 < N() && IsPunct(S(k + 1), "(")) {
        *end = match_[k + 1];
        return IsTextFunction(k);
      }
      size_t chain_end = k;
      ChainTail(k, &chain_end);
      *end = chain_end;
      // An unknown column does not count as text, so with no other evidence the "+" beside it
      // remains an addition.
      return KindOfChain(k) == ColumnKind::kText;
    }
    return false;
  }

  // One text operand makes the sum text, but the walk must arrive exactly at the closing
  // parenthesis: ('a' + B) is text, while ('a', 'b') or an expression with other operators is not.
  bool GroupIsText(size_t open) const {
    const size_t close = match_[open];
    if (close == open + 1) return false;
    size_t end = 0;
    bool text = PrimaryIsText(open + 1, &end);
    while (end + 1 < close && IsPunct(S(end + 1), "+") && end + 2 < close) {
      size_t next_end = 0;
      text = PrimaryIsText(end + 2, &next_end) || text;
      end = next_end;
    }
    return text && end + 1 == close;
  }

  // The primary that ends at `k` (walking backwards): its first token.
  std::optional<size_t> PrimaryStartBefore(size_t k) const {
    const Tok& t = S(k);
    if (t.kind == Tok::kString || t.kind == Tok::kNumber) return k;
    if (IsPunct(t, ")")) {
      size_t open = match_[k];
      // The name before the parenthesis belongs to a call, as in RTRIM(A), and the primary starts
      // there. After a reserved word, as in SELECT (A) + 'x', it starts at the parenthesis itself.
      if (open >= 1 && IsName(S(open - 1)) &&
          !(S(open - 1).kind == Tok::kWord && IsReserved(S(open - 1).value))) {
        return open - 1;
      }
      return open;
    }
    if (IsName(t)) return ChainStart(k);
    return std::nullopt;
  }

  void RewriteConcatenation() {
    // T-SQL uses "+" for both sums and concatenation, but SQLite's "+" is always numeric. A chain
    // is judged as a whole: in A + 'x' + B the literal turns both signs into "||". `done` keeps
    // the second sign from being judged again as the start of a shorter chain.
    std::vector<bool> done(N(), false);
    for (size_t k = 1; k + 1 < N(); ++k) {
      if (!IsPunct(S(k), "+") || done[k]) continue;
      auto start = PrimaryStartBefore(k - 1);
      if (!start) continue;
      // The chain primary + primary + ...
      std::vector<size_t> plus;
      size_t end = 0;
      bool text = PrimaryIsText(*start, &end);
      // The operand was found walking backwards and is read again forwards; if both readings do
      // not meet just before the "+", its extent is not understood and the sign stays.
      if (end != k - 1) continue;
      size_t m = k;
      while (m + 1 < N() && IsPunct(S(m), "+")) {
        plus.push_back(m);
        size_t next_end = 0;
        const Tok& next = S(m + 1);
        if (!(next.kind == Tok::kString || next.kind == Tok::kNumber || IsName(next) ||
              IsPunct(next, "(")))
          break;
        // The call stands first on purpose: with `text` on the left, a true value would skip it,
        // next_end would stay 0 and the walk would go back to the start of the statement.
        text = PrimaryIsText(m + 1, &next_end) || text;
        m = next_end + 1;
        if (m >= N()) break;
      }
      for (size_t p : plus) {
        done[p] = true;
        if (text) out_[sig_[p]] = "||";
      }
      // `m` stands just past the last operand read, so m - 1 is the last token of the text.
      // RewriteTextCollation uses the pair to enclose the chain.
      if (text) text_chains_[*start] = m - 1;
    }
  }

  // ------------------------------------------------ collation of text results

  // Calls whose result is text made from a column's text: the server compares
  // it under the database's collation, SQLite under none (binary).
  bool IsCollatedTextCall(size_t k) const {
    const Tok& f = S(k);
    if (f.kind != Tok::kWord || k + 1 >= N() || !IsPunct(S(k + 1), "(")) return false;
    if (IsOneOf(f.value, {"LTRIM", "RTRIM", "TRIM", "UPPER", "LOWER", "SUBSTRING", "SUBSTR", "LEFT",
                          "RIGHT", "REPLACE"})) {
      return true;
    }
    return IsOneOf(f.value, {"ISNULL", "IFNULL", "COALESCE"}) && IsTextFunction(k);
  }

  // A whole item of a select list without an alias: left as written, so the
  // column keeps the name it is read by.
  bool UnnamedSelectItem(size_t start, size_t end) const {
    if (clause_[start] != "SELECT" || start == 0) return false;
    const Tok& before = S(start - 1);
    // The item must follow SELECT, DISTINCT, ALL, a comma, or the count of TOP, with or without
    // parentheses. The TOP tokens are still found here although RewriteTop has emptied their
    // output.
    const bool opens =
        IsWord(before, "SELECT") || IsWord(before, "DISTINCT") || IsWord(before, "ALL") ||
        IsPunct(before, ",") || (start >= 2 && IsWord(S(start - 2), "TOP")) ||
        (IsPunct(before, ")") && match_[start - 1] >= 1 && IsWord(S(match_[start - 1] - 1), "TOP"));
    if (!opens) return false;
    if (end + 1 >= N()) return true;
    const Tok& after = S(end + 1);
    if (IsPunct(after, ",") || IsPunct(after, ")")) return true;
    // A clause word such as FROM ends the item without an alias; AS or a plain name gives it one.
    // So RTRIM(A) in SELECT RTRIM(A) FROM T is kept, while in SELECT RTRIM(A) AS X it may take a
    // collation, since X names the column.
    return after.kind == Tok::kWord && IsReserved(after.value) && after.value != "AS";
  }

  // The clause (SELECT, FROM, WHERE, ...) each token stands in, per level of parentheses.
  void MapClauses() {
    // An opening parenthesis pushes an empty clause and the closing one restores the outer clause,
    // which both parentheses themselves belong to. Arguments of a call therefore do not stand in
    // SELECT, even inside a select list, and a subquery does not disturb the clause around it.
    clause_.assign(N(), "");
    std::vector<std::string> open = {""};
    for (size_t k = 0; k < N(); ++k) {
      const Tok& t = S(k);
      if (IsPunct(t, "(")) {
        clause_[k] = open.back();
        open.emplace_back();
        continue;
      }
      if (IsPunct(t, ")")) {
        if (open.size() > 1) open.pop_back();
      } else if (t.kind == Tok::kWord &&
                 IsOneOf(t.value,
                         {"SELECT", "FROM", "WHERE", "SET", "VALUES", "ON", "GROUP", "ORDER",
                          "HAVING", "JOIN", "INTO", "UNION", "EXCEPT", "INTERSECT"})) {
        open.back() = t.value;
      }
      clause_[k] = open.back();
    }
  }

  // Text results of functions and of string concatenation compare as the
  // text columns do: (RTRIM(x) COLLATE SQLSRV) = 'abc' ignores case and
  // trailing blanks. The outermost expression takes the collation; what it
  // is built from needs none of its own.
  void RewriteTextCollation() {
    MapClauses();
    for (size_t k = 0; k < N(); ++k) {
      size_t end = 0;
      const auto chain = text_chains_.find(k);
      if (chain != text_chains_.end()) {
        end = chain->second;
      } else if (IsCollatedTextCall(k)) {
        end = match_[k + 1];
      } else {
        continue;
      }
      // A COLLATE written in the statement wins: a second one would override the collation its
      // author chose.
      const bool collated = end + 1 < N() && IsWord(S(end + 1), "COLLATE");
      if (!collated && !UnnamedSelectItem(k, end)) {
        // A concatenation is enclosed first: the collation is the whole text's.
        const bool concatenation = chain != text_chains_.end();
        // COLLATE binds tighter than "||" in SQLite, so without the inner pair it would apply to
        // the last operand alone: A + 'x' gives ((A || 'x') COLLATE SQLSRV). The strings are
        // appended to because an earlier pass may have left a prefix on this token.
        prefix_[sig_[k]] += concatenation ? "((" : "(";
        out_[sig_[end]] += concatenation ? ") COLLATE SQLSRV)" : " COLLATE SQLSRV)";
      }
      // Jumps past the whole expression, wrapped or not, so the calls it is built from are not
      // visited.
      k = end;
    }
  }

  // Not changed after the constructor: passes write to out_, prefix_ and suffix_ instead, and can
  // still examine tokens whose output has been removed.
  std::vector<Tok> t_;
  const std::string& main_;
  const ColumnKindLookup& lookup_;
  std::vector<std::string>& databases_;
  std::vector<std::string> out_;
  std::vector<std::string> prefix_;
  std::string suffix_;
  std::vector<size_t> sig_;
  std::vector<size_t> match_;
  std::vector<int> depth_;
  std::vector<std::string> tables_;
  // Keyed by the alias in upper case, so lookups ignore case; the value is the table's name as
  // written, without its qualifiers.
  std::map<std::string, std::string> aliases_;
  std::vector<size_t> insert_position_;  // per token: its value's place in the row, or SIZE_MAX
  std::vector<size_t> insert_columns_;   // per place: the token naming the column, or SIZE_MAX
  // Outer empty: not asked yet. Inner empty: asked, and the place has no column. Mutable because
  // the const InsertValueContext fills it while answering.
  mutable std::vector<std::optional<std::optional<ColumnKind>>> insert_kinds_;
  const bool text_collation_;
  std::map<size_t, size_t> text_chains_;  // first token of a text concatenation -> its last
  std::vector<std::string> clause_;
};

// ------------------------------------------------------------ batches

bool StartsStatement(const std::string& upper) {
  // Several of these words also occur inside a statement (SET, WITH, END, ELSE), so this is only
  // the first test; SplitBatch holds the exceptions.
  return IsOneOf(upper,
                 {"SELECT",   "INSERT",  "UPDATE", "DELETE", "SET",   "IF",   "BEGIN",   "COMMIT",
                  "ROLLBACK", "DECLARE", "CREATE", "DROP",   "ALTER", "EXEC", "EXECUTE", "PRINT",
                  "TRUNCATE", "USE",     "GO",     "END",    "ELSE",  "WITH", "SAVE"});
}

// Splits the tokens of a batch into statements, at ";" and at statement
// keywords standing at the top level.
std::vector<std::vector<Tok>> SplitBatch(std::vector<Tok> toks) {
  std::vector<std::vector<Tok>> out;
  std::vector<Tok> current;
  std::string kind;  // first keyword of the current statement
  std::string prev;  // previous significant token, upper-cased
  int depth = 0;
  int case_depth = 0;
  bool seen_select = false, seen_set = false, seen_values = false;
  // Groups of mere blanks and comments are dropped, which is what lets TranslateTsql take the
  // first significant token without checking. `depth` is not reset, as inside the loop a flush
  // happens only at depth 0.
  auto flush = [&] {
    bool any = std::any_of(current.begin(), current.end(), [](const Tok& t) {
      return t.kind != Tok::kSpace && t.kind != Tok::kComment;
    });
    if (any) out.push_back(std::move(current));
    current.clear();
    kind.clear();
    prev.clear();
    seen_select = seen_set = seen_values = false;
    case_depth = 0;
  };
  for (auto& tok : toks) {
    if (tok.kind == Tok::kSpace || tok.kind == Tok::kComment) {
      current.push_back(std::move(tok));
      continue;
    }
    if (IsPunct(tok, ";") && depth == 0) {
      flush();
      continue;
    }
    // The first word of a statement cannot split it, and subqueries are protected by their
    // parentheses. From here `split` starts true and the rules below withdraw it where the keyword
    // continues the current statement.
    if (tok.kind == Tok::kWord && depth == 0 && StartsStatement(tok.value) && !kind.empty()) {
      const std::string& w = tok.value;
      bool split = true;
      if (IsOneOf(prev, {"UNION", "ALL", "EXCEPT", "INTERSECT", "AS", "ON", "FOR", "OF"}))
        split = false;
      // INSERT INTO T SELECT A FROM U is one statement, but after INSERT INTO T VALUES (1) a
      // SELECT starts another, since VALUES has already supplied the rows.
      if (w == "SELECT" && kind == "INSERT" && !seen_select && !seen_values) split = false;
      if (w == "SELECT" && kind == "IF" && prev == "EXISTS") split = false;
      // The first SET belongs to the UPDATE; a later one, as in UPDATE T SET A = 1 SET NOCOUNT ON,
      // begins a new statement.
      if (w == "SET" && kind == "UPDATE" && !seen_set) split = false;
      // WITH name AS (...) SELECT / INSERT / UPDATE / DELETE
      if (kind == "WITH" && !seen_select && IsOneOf(w, {"SELECT", "INSERT", "UPDATE", "DELETE"})) {
        split = false;
      }
      if ((w == "END" || w == "ELSE") && case_depth > 0) split = false;
      // ON DELETE SET NULL, DROP TABLE IF EXISTS, a table hint WITH (...).
      if (w == "SET" && IsOneOf(prev, {"UPDATE", "DELETE"})) split = false;
      if (w == "IF" && IsOneOf(prev, {"TABLE", "VIEW", "INDEX", "TRIGGER"})) split = false;
      // A WITH inside a statement is taken as a hint or an option, so a common table expression
      // that follows another statement needs a ";" before it.
      if (w == "WITH") split = false;
      // IF EXISTS (SELECT 1 FROM T) BEGIN DELETE T END thus yields four statements: the condition,
      // BEGIN, DELETE T and END.
      if (split) flush();
    }
    if (tok.kind == Tok::kWord) {
      if (kind.empty() && depth == 0) kind = tok.value;
      if (depth == 0) {
        if (tok.value == "SELECT") seen_select = true;
        if (tok.value == "SET") seen_set = true;
        if (tok.value == "VALUES") seen_values = true;
      }
      // Tells the END of a CASE from the END of a block: only while a CASE is open does END or
      // ELSE stay inside the statement.
      if (tok.value == "CASE") ++case_depth;
      if (tok.value == "END" && case_depth > 0) --case_depth;
    }
    if (IsPunct(tok, "(")) ++depth;
    // Does not go below zero, or one stray ")" would stop all later splitting. MatchParens reports
    // it when that statement is rewritten.
    if (IsPunct(tok, ")")) depth = std::max(0, depth - 1);
    prev = tok.kind == Tok::kPunct ? tok.text : tok.value;
    current.push_back(std::move(tok));
  }
  flush();
  return out;
}

// The pointers lead into `toks`, so they are good only until that vector is moved from or changed.
std::vector<const Tok*> Significant(const std::vector<Tok>& toks) {
  std::vector<const Tok*> sig;
  for (const auto& t : toks) {
    if (t.kind != Tok::kSpace && t.kind != Tok::kComment) sig.push_back(&t);
  }
  return sig;
}

// True for session options, which are dropped without a unit. SET @x = 1 assigns a variable and a
// lone SET is incomplete; both give false and end in the unsupported-statement error.
bool IgnoredSet(const std::vector<const Tok*>& sig) {
  if (sig.size() < 2) return false;
  const Tok& option = *sig[1];
  if (option.kind != Tok::kWord || option.value.front() == '@') return false;
  return true;  // SET NOCOUNT, DATEFORMAT, ANSI_..., XACT_ABORT, TRANSACTION ISOLATION LEVEL, ...
}

}  // namespace

// `i` is the unit right after a condition, and the result is the index of the last unit it guards,
// not the one after. With IF, IF, BEGIN, S, END and `i` at the second IF, the result is 4, the
// END. When nothing follows or the block does not close, it is units.size().
size_t SkipGuardedUnit(const std::vector<SqlUnit>& units, size_t i) {
  // IF c1 IF c2 statement: the inner IF and its statement go together.
  while (i < units.size() && units[i].kind == SqlUnit::Kind::kIf) ++i;
  if (i >= units.size()) return units.size();
  if (units[i].kind != SqlUnit::Kind::kBlockBegin) return i;
  int depth = 0;
  for (; i < units.size(); ++i) {
    if (units[i].kind == SqlUnit::Kind::kBlockBegin) ++depth;
    if (units[i].kind == SqlUnit::Kind::kBlockEnd && --depth == 0) return i;
  }
  return units.size();
}

Translation TranslateTsql(std::string_view tsql, const std::string& main_database,
                          const ColumnKindLookup& lookup, bool text_collation) {
  Translation result;
  for (auto& statement : SplitBatch(Tokenize(tsql))) {
    auto sig = Significant(statement);
    const std::string& first = sig.front()->value;
    // Separates BEGIN TRAN from a block's BEGIN. A block's BEGIN stands alone in its statement,
    // because SplitBatch cuts before the keyword that follows it.
    const bool second_is_tran = sig.size() >= 2 && sig[1]->kind == Tok::kWord &&
                                IsOneOf(sig[1]->value, {"TRAN", "TRANSACTION"});
    if (first == "BEGIN" && second_is_tran) {
      result.units.push_back({SqlUnit::Kind::kBegin, {}});
    } else if (first == "BEGIN" && sig.size() == 1) {
      result.units.push_back({SqlUnit::Kind::kBlockBegin, {}});
    } else if (first == "END" && sig.size() == 1) {
      result.units.push_back({SqlUnit::Kind::kBlockEnd, {}});
    } else if (first == "COMMIT" &&
               (sig.size() == 1 || second_is_tran || IsWord(*sig[1], "WORK"))) {
      result.units.push_back({SqlUnit::Kind::kCommit, {}});
    } else if (first == "ROLLBACK" &&
               (sig.size() == 1 || second_is_tran || IsWord(*sig[1], "WORK"))) {
      result.units.push_back({SqlUnit::Kind::kRollback, {}});
    } else if (first == "SET" && IgnoredSet(sig)) {
      continue;
    } else if (first == "GO" || first == "PRINT") {
      continue;
    } else if (first == "IF") {
      // The condition, translated like any expression.
      std::vector<Tok> condition;
      bool skipped = false;
      for (auto& t : statement) {
        if (!skipped && IsWord(t, "IF")) {
          skipped = true;
          continue;
        }
        // Tokens are copied, not moved, because `sig` still points into the statement. Only the
        // first IF is left out.
        if (skipped) condition.push_back(t);
      }
      if (Significant(condition).empty()) Syntax("IF");
      StatementRewriter rewriter(std::move(condition), main_database, lookup, result.databases,
                                 text_collation);
      result.units.push_back(
          {SqlUnit::Kind::kIf, "SELECT CASE WHEN " + rewriter.Run() + " THEN 1 ELSE 0 END"});
    } else if (IsOneOf(first, {"DECLARE", "EXEC", "EXECUTE", "USE", "ELSE", "SAVE", "SET", "BEGIN",
                               "END"})) {
      // Refused while translating, so a batch with such a statement fails as a whole before any of
      // its units is handed back.
      throw AdapterError(102, "Incorrect syntax near '" + sig.front()->text +
                                  "': statement not supported by the embedded database.");
    } else {
      StatementRewriter rewriter(std::move(statement), main_database, lookup, result.databases,
                                 text_collation);
      result.units.push_back({SqlUnit::Kind::kStatement, rewriter.Run()});
    }
  }
  return result;
}

}  // namespace adodb
