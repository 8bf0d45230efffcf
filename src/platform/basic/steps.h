#pragma once
// The step runner: the original's two idioms, "report, then Retry / Ignore /
// leave" and "pass over every failing statement", as one helper. A procedure
// is a list of numbered steps; when a step fails, the handler is asked:
// 4 (Retry) runs the failing step again, 5 (Ignore) goes on with the next
// step, anything else leaves the procedure.
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/basic/runtime_error.h"

namespace basic {

inline constexpr int kAnswerRetry = 4;
inline constexpr int kAnswerIgnore = 5;

struct StepsResult {
  bool completed = true;  // every step ran (possibly with ignored failures)
  int last_answer = 0;    // the handler's last answer, 0 when never asked
  size_t left_at = 0;     // index of the step where the procedure was left
};

using StepHandler = std::function<int(const RuntimeError& error, size_t step)>;

// Runs `steps` in order. A RuntimeError goes to the handler; any other
// std::exception goes to the handler as RuntimeError 5 with its text;
// anything else (ProgramEnded) passes through.
StepsResult RunSteps(const std::vector<std::function<void()>>& steps, const StepHandler& handler);

// A handler that always answers Ignore ("pass over every failing statement").
inline int IgnoreAll(const RuntimeError&, size_t) { return kAnswerIgnore; }

}  // namespace basic
