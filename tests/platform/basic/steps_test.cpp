/*
 * Checks RunSteps, which runs a list of functions in order and, when one throws, asks a callback
 * what to do. The callback receives the error and the index of the step, and its number decides: 4
 * runs the step again, 5 goes on to the next, and 3 or 2 stops the run. The result tells whether
 * the end was reached, the last answer given and, after a stop, the step it was left at.
 */
#include "platform/basic/steps.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/basic/seams.h"

namespace basic {
namespace {

// Three steps; step 1 fails `failures` times before it succeeds.
struct Procedure {
  int failures;
  std::vector<int> runs = std::vector<int>(3, 0);
  // The functions capture this, so the Procedure must outlive the list it returns.
  std::vector<std::function<void()>> Steps() {
    return {[this] { ++runs[0]; },
            [this] {
              // Counts the attempt before deciding. With failures at 2, attempts 1 and 2 throw and
              // the third succeeds.
              if (++runs[1] <= failures) throw RuntimeError(3709, "sin conexión");
            },
            [this] { ++runs[2]; }};
  }
};

TEST(StepsTest, AnswersDecideWhatHappens) {
  struct Case {
    const char* name;
    int failures;
    std::vector<int> answers;  // given in turn
    std::vector<int> runs;
    bool completed;
    int last_answer;
  };
  // The runs column shows the path taken. In "cancel after a retry", answer 4 runs step 1 a second
  // time, then answer 2 stops, giving {1, 2, 0}. With no failure nobody is asked and last_answer
  // stays 0.
  const std::vector<Case> cases = {
      {"no failure", 0, {}, {1, 1, 1}, true, 0},
      {"retry twice then succeed", 2, {4, 4}, {1, 3, 1}, true, 4},
      {"ignore", 5, {5}, {1, 1, 1}, true, 5},
      {"retry then ignore", 5, {4, 5}, {1, 2, 1}, true, 5},
      {"abort", 5, {3}, {1, 1, 0}, false, 3},
      {"cancel after a retry", 5, {4, 2}, {1, 2, 0}, false, 2},
  };
  for (const auto& c : cases) {
    Procedure procedure{c.failures};
    size_t asked = 0;
    auto result = RunSteps(procedure.Steps(), [&](const RuntimeError& e, size_t step) {
      EXPECT_EQ(e.Number(), 3709) << c.name;
      EXPECT_EQ(step, 1u) << c.name;
      // The bound keeps the read inside the vector if RunSteps asks more often than the case
      // foresees.
      return asked < c.answers.size() ? c.answers[asked++] : 99;
    });
    EXPECT_EQ(asked, c.answers.size()) << c.name;
    EXPECT_EQ(procedure.runs, c.runs) << c.name;
    EXPECT_EQ(result.completed, c.completed) << c.name;
    EXPECT_EQ(result.last_answer, c.last_answer) << c.name;
    if (!c.completed) {
      EXPECT_EQ(result.left_at, 1u) << c.name;
    }
  }
}

TEST(StepsTest, IgnoreAllPassesOverEveryFailingStep) {
  std::vector<int> ran;
  std::vector<std::function<void()>> steps;
  for (int i = 0; i < 4; ++i) {
    steps.push_back([&ran, i] {
      ran.push_back(i);
      if (i % 2 == 0) throw RuntimeError(-2147217900, "error de comando");
    });
  }
  // Steps 0 and 2 throw, yet all four run once and the run counts as completed.
  auto result = RunSteps(steps, IgnoreAll);
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
}

TEST(StepsTest, OtherExceptionsAreReportedAsInvalidProcedureCall) {
  // A placeholder, overwritten by the error that the callback receives.
  RuntimeError seen(0, "");
  auto result = RunSteps({[] { throw std::out_of_range("fuera de rango"); }},
                         [&](const RuntimeError& e, size_t) {
                           seen = e;
                           return 3;
                         });
  EXPECT_FALSE(result.completed);
  // A standard exception arrives as error 5 with its what() text as the description.
  EXPECT_EQ(seen.Number(), 5);
  EXPECT_EQ(seen.Description(), "fuera de rango");
}

TEST(StepsTest, ProgramEndPassesThrough) {
  int asked = 0;
  // The end of the program must not be offered as a failure: the callback's answer 5 would pass
  // over it and the program would carry on.
  EXPECT_THROW(RunSteps({[] { throw ProgramEnded{2}; }},
                        [&](const RuntimeError&, size_t) {
                          ++asked;
                          return 5;
                        }),
               ProgramEnded);
  EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace basic
