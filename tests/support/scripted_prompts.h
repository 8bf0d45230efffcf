#pragma once
// The scripted prompts of tests: installed for the lifetime of the object, it
// answers each prompt from an ordered list of expected prompts and records
// every prompt shown (kind, text, style, title). An unexpected prompt, or one
// that does not match the next expectation, fails the test and is answered so
// that the code under test leaves (Abort for Abort/Retry/Ignore, No for
// Yes/No, Cancel where the box has it, else OK; "" or nothing from the other
// prompts), so a Retry loop can never hang a test. Expectations still pending
// when the object goes fail the test.
#include <gmock/gmock.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/basic/date.h"
#include "platform/ui/prompts.h"

namespace testsupport {

enum class PromptKind {
  MsgBox,
  InputBox,
  OpenFile,
  PickFolder,
  PickDate,
  AccessForm,
  TimedMessage
};
const char* PromptKindName(PromptKind kind);

// One prompt as the code under test asked for it.
struct PromptRecord {
  PromptKind kind = PromptKind::MsgBox;
  std::string text;    // message, input prompt; "" for the pickers and the access form
  int style = 0;       // message box style; the self-closing box's icon
  std::string title;   // title of any prompt
  std::string detail;  // input box default, open-file filter, folder picker's start folder
  int seconds = 0;     // the self-closing box's wait
  std::optional<basic::Date> initial_date;  // date picker
  ui::AccessFormRequest access;             // access form prefill
};

using TextMatcher = ::testing::Matcher<const std::string&>;
using AccessFormAnswer = std::function<ui::AccessFormResult(const ui::AccessFormRequest&)>;

class ScriptedPrompts : public ui::Prompts {
 public:
  ScriptedPrompts();
  ~ScriptedPrompts() override;
  ScriptedPrompts(const ScriptedPrompts&) = delete;
  ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

  // Each Expect adds one prompt to the end of the script. A text given as a
  // plain string must match exactly; any gmock matcher (HasSubstr, StartsWith,
  // _) may stand instead.
  ScriptedPrompts& ExpectMsgBox(TextMatcher text, int answer,
                                std::optional<int> style = std::nullopt,
                                std::optional<std::string> title = std::nullopt);
  ScriptedPrompts& ExpectInputBox(TextMatcher prompt, std::string answer,
                                  std::optional<std::string> title = std::nullopt);
  ScriptedPrompts& ExpectOpenFile(std::optional<std::string> result,
                                  TextMatcher filter = ::testing::_);
  ScriptedPrompts& ExpectPickFolder(std::optional<std::string> result,
                                    TextMatcher title = ::testing::_);
  ScriptedPrompts& ExpectPickDate(std::optional<basic::Date> result);
  // The form answers with `result` whatever it was filled with ...
  ScriptedPrompts& ExpectAccessForm(ui::AccessFormResult result);
  // ... or with what `answer` makes of the prefill.
  ScriptedPrompts& ExpectAccessForm(AccessFormAnswer answer);
  ScriptedPrompts& ExpectTimedMessage(TextMatcher text, std::optional<int> icon = std::nullopt,
                                      std::optional<std::string> title = std::nullopt,
                                      std::optional<int> seconds = std::nullopt);

  // Every prompt shown so far, expected or not, in order.
  const std::vector<PromptRecord>& Records() const { return records_; }
  // The texts of the prompts of one kind, in order.
  std::vector<std::string> Texts(PromptKind kind = PromptKind::MsgBox) const;
  // Expectations not yet met.
  size_t Pending() const { return script_.size(); }
  // Fails the test for every pending expectation and forgets them.
  void VerifyAndClear();

  int MsgBox(const std::string& text, int style = 0, const std::string& title = "") override;
  std::string InputBox(const std::string& prompt, const std::string& title = "",
                       const std::string& default_value = "") override;
  std::optional<std::string> OpenFile(const std::string& title, const std::string& filter) override;
  std::optional<std::string> PickFolder(const std::string& title,
                                        const std::string& start_folder) override;
  std::optional<basic::Date> PickDate(const std::string& title,
                                      std::optional<basic::Date> initial) override;
  ui::AccessFormResult AccessForm(const ui::AccessFormRequest& prefill) override;
  void TimedMessage(const std::string& text, int icon, const std::string& title,
                    int seconds) override;

 private:
  struct Expectation {
    explicit Expectation(PromptKind k) : kind(k) {}
    PromptKind kind;
    TextMatcher text = ::testing::_;
    TextMatcher title = ::testing::_;
    TextMatcher detail = ::testing::_;
    std::optional<int> style;
    std::optional<int> seconds;
    int answer = 0;
    std::string text_answer;
    std::optional<std::string> path_answer;
    std::optional<basic::Date> date_answer;
    AccessFormAnswer access_answer;
  };

  ScriptedPrompts& Add(Expectation expectation);
  // Records the prompt and takes the next expectation when it matches; fails
  // the test and returns nullopt when it does not.
  std::optional<Expectation> Take(PromptRecord record);

  std::deque<Expectation> script_;
  std::vector<PromptRecord> records_;
};

// Scripted prompts that also note, at each message box, how far the
// program's clock (the clock seam's monotonic time) has moved since they were
// made: how long the program waited before it told the operator.
class AvisosConReloj : public ScriptedPrompts {
 public:
  AvisosConReloj();
  int MsgBox(const std::string& text, int style = 0, const std::string& title = "") override;

  std::vector<int64_t> momentos;

 private:
  int64_t desde_;
};

}  // namespace testsupport
