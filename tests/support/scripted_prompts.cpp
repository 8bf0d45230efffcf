/*
 * Answers the program's prompts from a queue that a test fills beforehand. The Expect methods
 * append expectations; each prompt override turns its arguments into a PromptRecord and hands it
 * to Take(), which logs it and compares it with the front of the queue. A match yields the
 * scripted answer, and anything else a test failure and an answer that lets the code under test
 * leave. The failures are non-fatal, so the test runs on and may report several.
 */
#include "scripted_prompts.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>

#include "platform/basic/seams.h"

namespace testsupport {

namespace {

// The matcher in its own words, for the failure messages.
std::string Describe(const TextMatcher& matcher) {
  std::ostringstream out;
  matcher.DescribeTo(&out);
  return out.str();
}

std::string Show(const PromptRecord& record) {
  std::ostringstream out;
  out << PromptKindName(record.kind) << " text \"" << record.text << "\" style " << record.style
      << " title \"" << record.title << "\"";
  if (!record.detail.empty()) {
    out << " detail \"" << record.detail << "\"";
  }
  if (record.kind == PromptKind::TimedMessage) {
    out << " seconds " << record.seconds;
  }
  return out.str();
}

// The answer of a message box that makes the code under test leave.
int LeavingAnswer(int style) {
  switch (ui::StyleButtons(style)) {
    case ui::kOkOnly:
      return ui::kAnswerOk;
    case ui::kAbortRetryIgnore:
      return ui::kAnswerAbort;
    case ui::kYesNo:
      return ui::kAnswerNo;
    default:
      return ui::kAnswerCancel;
  }
}

// Fills what most kinds share; the callers add seconds, initial_date or access, which belong to
// one kind each.
PromptRecord Record(PromptKind kind, const std::string& text, int style, const std::string& title,
                    const std::string& detail = "") {
  PromptRecord record;
  record.kind = kind;
  record.text = text;
  record.style = style;
  record.title = title;
  record.detail = detail;
  return record;
}

}  // namespace

const char* PromptKindName(PromptKind kind) {
  switch (kind) {
    case PromptKind::MsgBox:
      return "MsgBox";
    case PromptKind::InputBox:
      return "InputBox";
    case PromptKind::OpenFile:
      return "OpenFile";
    case PromptKind::PickFolder:
      return "PickFolder";
    case PromptKind::PickDate:
      return "PickDate";
    case PromptKind::AccessForm:
      return "AccessForm";
    case PromptKind::TimedMessage:
      return "TimedMessage";
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
  // when a new kind lacks its name.
  return "?";
}

ScriptedPrompts::ScriptedPrompts() { ui::SetPrompts(this); }

ScriptedPrompts::~ScriptedPrompts() {
  // Withdrawn first, so that no later prompt reaches a destroyed object.
  ui::SetPrompts(nullptr);
  VerifyAndClear();
}

void ScriptedPrompts::VerifyAndClear() {
  for (const Expectation& pending : script_) {
    ADD_FAILURE() << "Expected prompt never shown: " << PromptKindName(pending.kind)
                  << " whose text " << Describe(pending.text);
  }
  // Emptied so that the destructor does not report the same expectations again after a test has
  // called this itself. The records stay.
  script_.clear();
}

std::vector<std::string> ScriptedPrompts::Texts(PromptKind kind) const {
  std::vector<std::string> texts;
  for (const PromptRecord& record : records_) {
    if (record.kind == kind) {
      texts.push_back(record.text);
    }
  }
  return texts;
}

ScriptedPrompts& ScriptedPrompts::Add(Expectation expectation) {
  script_.push_back(std::move(expectation));
  return *this;
}

// With a message box and then an input box in the script, an open-file prompt fails and leaves
// both waiting; a message box with the wrong text fails but uses up the first, so the input box is
// next.
std::optional<ScriptedPrompts::Expectation> ScriptedPrompts::Take(PromptRecord record) {
  // Logged before any check, so that Records() holds the unexpected prompts too.
  records_.push_back(record);
  if (script_.empty()) {
    ADD_FAILURE() << "Unexpected prompt: " << Show(record);
    return std::nullopt;
  }
  // A copy, because pop_front() destroys the original.
  Expectation next = script_.front();
  if (next.kind != record.kind) {
    // Left in the script: the prompt it stands for may still come.
    ADD_FAILURE() << "Unexpected prompt: " << Show(record) << "; the next expected is "
                  << PromptKindName(next.kind) << " whose text " << Describe(next.text);
    return std::nullopt;
  }
  script_.pop_front();
  // Gathers every difference, so that one failure names them all.
  std::ostringstream wrong;
  if (!next.text.Matches(record.text)) {
    wrong << " text " << Describe(next.text) << ";";
  }
  if (!next.title.Matches(record.title)) {
    wrong << " title " << Describe(next.title) << ";";
  }
  if (!next.detail.Matches(record.detail)) {
    wrong << " detail " << Describe(next.detail) << ";";
  }
  // An unset style or seconds is not compared, just as the default matchers accept any text.
  if (next.style && *next.style != record.style) {
    wrong << " style " << *next.style << ";";
  }
  if (next.seconds && *next.seconds != record.seconds) {
    wrong << " seconds " << *next.seconds << ";";
  }
  if (!wrong.str().empty()) {
    ADD_FAILURE() << "Prompt differs from the expected one: " << Show(record) << "; expected"
                  << wrong.str();
    // The scripted answer is withheld, since it was meant for another prompt.
    return std::nullopt;
  }
  return next;
}

ScriptedPrompts& ScriptedPrompts::ExpectMsgBox(TextMatcher text, int answer,
                                               std::optional<int> style,
                                               std::optional<std::string> title) {
  Expectation e(PromptKind::MsgBox);
  e.text = std::move(text);
  // Without a title the matcher stays at `_` and accepts any; a given string must be equal.
  if (title) {
    e.title = *title;
  }
  e.style = style;
  e.answer = answer;
  return Add(std::move(e));
}

ScriptedPrompts& ScriptedPrompts::ExpectInputBox(TextMatcher prompt, std::string answer,
                                                 std::optional<std::string> title) {
  Expectation e(PromptKind::InputBox);
  e.text = std::move(prompt);
  if (title) {
    e.title = *title;
  }
  e.text_answer = std::move(answer);
  return Add(std::move(e));
}

ScriptedPrompts& ScriptedPrompts::ExpectOpenFile(std::optional<std::string> result,
                                                 TextMatcher filter) {
  Expectation e(PromptKind::OpenFile);
  // OpenFile() records its filter as the detail, so it is matched there. The title is not checked,
  // only recorded.
  e.detail = std::move(filter);
  e.path_answer = std::move(result);
  return Add(std::move(e));
}

ScriptedPrompts& ScriptedPrompts::ExpectPickFolder(std::optional<std::string> result,
                                                   TextMatcher title) {
  // The start folder is not checked; a test that cares reads it from the record's detail.
  Expectation e(PromptKind::PickFolder);
  e.title = std::move(title);
  e.path_answer = std::move(result);
  return Add(std::move(e));
}

ScriptedPrompts& ScriptedPrompts::ExpectPickDate(std::optional<basic::Date> result) {
  // Neither the title nor the initial date is compared; both can be read from Records().
  Expectation e(PromptKind::PickDate);
  e.date_answer = result;
  return Add(std::move(e));
}

ScriptedPrompts& ScriptedPrompts::ExpectAccessForm(ui::AccessFormResult result) {
  // The lambda fits only the other overload, which therefore does the queueing for both.
  return ExpectAccessForm(
      [result = std::move(result)](const ui::AccessFormRequest&) { return result; });
}

// `answer` must hold a callable: it is called when the form is shown, and an empty std::function
// would throw then.
ScriptedPrompts& ScriptedPrompts::ExpectAccessForm(AccessFormAnswer answer) {
  Expectation e(PromptKind::AccessForm);
  e.access_answer = std::move(answer);
  return Add(std::move(e));
}

ScriptedPrompts& ScriptedPrompts::ExpectTimedMessage(TextMatcher text, std::optional<int> icon,
                                                     std::optional<std::string> title,
                                                     std::optional<int> seconds) {
  Expectation e(PromptKind::TimedMessage);
  e.text = std::move(text);
  if (title) {
    e.title = *title;
  }
  // The icon travels in the style field, where TimedMessage() records it.
  e.style = icon;
  e.seconds = seconds;
  return Add(std::move(e));
}

int ScriptedPrompts::MsgBox(const std::string& text, int style, const std::string& title) {
  PromptRecord record = Record(PromptKind::MsgBox, text, style, title);
  const std::optional<Expectation> e = Take(std::move(record));
  // An unexpected Yes/No box, for example, gets No.
  return e ? e->answer : LeavingAnswer(style);
}

std::string ScriptedPrompts::InputBox(const std::string& prompt, const std::string& title,
                                      const std::string& default_value) {
  // The default goes into the record only; it is never the answer unless the script gives the same
  // text.
  PromptRecord record = Record(PromptKind::InputBox, prompt, 0, title, default_value);
  const std::optional<Expectation> e = Take(std::move(record));
  return e ? e->text_answer : std::string();
}

std::optional<std::string> ScriptedPrompts::OpenFile(const std::string& title,
                                                     const std::string& filter) {
  PromptRecord record = Record(PromptKind::OpenFile, "", 0, title, filter);
  const std::optional<Expectation> e = Take(std::move(record));
  // nullopt stands both for a scripted cancel and for a prompt that failed the test; only the
  // reported failure tells them apart.
  return e ? e->path_answer : std::nullopt;
}

std::optional<std::string> ScriptedPrompts::PickFolder(const std::string& title,
                                                       const std::string& start_folder) {
  PromptRecord record = Record(PromptKind::PickFolder, "", 0, title, start_folder);
  const std::optional<Expectation> e = Take(std::move(record));
  return e ? e->path_answer : std::nullopt;
}

std::optional<basic::Date> ScriptedPrompts::PickDate(const std::string& title,
                                                     std::optional<basic::Date> initial) {
  PromptRecord record = Record(PromptKind::PickDate, "", 0, title);
  record.initial_date = initial;
  const std::optional<Expectation> e = Take(std::move(record));
  return e ? e->date_answer : std::nullopt;
}

ui::AccessFormResult ScriptedPrompts::AccessForm(const ui::AccessFormRequest& prefill) {
  PromptRecord record = Record(PromptKind::AccessForm, "", 0, "");
  record.access = prefill;
  const std::optional<Expectation> e = Take(std::move(record));
  if (e) {
    // Runs the scripted function on the actual prefill, so a test can change a few fields and
    // return the rest.
    return e->access_answer(prefill);
  }
  return ui::CancelledAccessForm(prefill);
}

void ScriptedPrompts::TimedMessage(const std::string& text, int icon, const std::string& title,
                                   int seconds) {
  PromptRecord record = Record(PromptKind::TimedMessage, text, icon, title);
  record.seconds = seconds;
  // The result is dropped because this box has no answer; a mismatch has already failed the test
  // inside Take().
  Take(std::move(record));
}

// A test that replaces the clock must do so before making this object, or the differences would
// mix two clocks.
AvisosConReloj::AvisosConReloj() : desde_(basic::GetClock().MonotonicMs()) {}

int AvisosConReloj::MsgBox(const std::string& text, int style, const std::string& title) {
  // Noted before the script is consulted, so unexpected boxes count too and momentos[i] goes with
  // Texts()[i]. A clock at 5000 when the object was made and 5750 now gives 750.
  momentos.push_back(basic::GetClock().MonotonicMs() - desde_);
  return ScriptedPrompts::MsgBox(text, style, title);
}

}  // namespace testsupport
