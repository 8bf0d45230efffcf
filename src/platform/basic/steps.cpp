#include "platform/basic/steps.h"

#include <exception>
#include <optional>

namespace basic {

// A step that fails with any other std::exception is reported to the handler
// as RuntimeError 5 (invalid procedure call) carrying the exception's text,
// so no failure escapes the Retry / Ignore / leave decision. Anything not
// derived from std::exception (ProgramEnded among them) passes through.
StepsResult RunSteps(const std::vector<std::function<void()>>& steps, const StepHandler& handler) {
  StepsResult result;
  size_t i = 0;
  while (i < steps.size()) {
    std::optional<RuntimeError> failure;
    try {
      steps[i]();
    } catch (const RuntimeError& e) {
      failure = e;
    } catch (const std::exception& e) {
      failure = RuntimeError(err::kInvalidProcedureCall, e.what());
    }
    if (!failure) {
      ++i;
      continue;
    }
    int answer = handler(*failure, i);
    result.last_answer = answer;
    if (answer == kAnswerRetry) continue;
    if (answer == kAnswerIgnore) {
      ++i;
      continue;
    }
    result.completed = false;
    result.left_at = i;
    return result;
  }
  return result;
}

}  // namespace basic
