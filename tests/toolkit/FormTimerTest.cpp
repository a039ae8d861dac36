/*
 * Checks timers and forms without running an event loop. The tests play the loop's part: they pass
 * times to TakeDue, raise events through the Do methods and collect requests with TakeInvalidate
 * and CloseRequested. Since the time is an argument of TakeDue, late and early ticks are tested
 * without waiting.
 */
#include <gtest/gtest.h>

#include "toolkit/Form.h"
#include "toolkit/Timer.h"

namespace ssaver {
namespace {

TEST(Timer, DefaultsToEnabledWithAOneSecondInterval) {
  TForm form;
  TTimer timer(form);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000u);
  ASSERT_TRUE(timer.DueAt().has_value());
  // The clock is read after the timer was made, so this holds as long as less than the one-second
  // interval has passed in between.
  EXPECT_GE(*timer.DueAt(), ToolkitClockMilliseconds());
}

TEST(Timer, TicksThatFellDueWhileTheLoopWasHeldUpComeAsOne) {
  TForm form;
  TTimer timer(form);
  const std::uint64_t due = *timer.DueAt();
  // One millisecond early is not due, and asking must not move the due time.
  EXPECT_FALSE(timer.TakeDue(due - 1));
  // 3.5 intervals late (a box was open): one tick, the next one a whole
  // interval after the last one missed.
  EXPECT_TRUE(timer.TakeDue(due + 3500));
  // The same moment asked again gives nothing, because the first call moved the due time on: ticks
  // at +0, +1000, +2000 and +3000 were missed, so the next is at +4000.
  EXPECT_FALSE(timer.TakeDue(due + 3500));
  EXPECT_EQ(*timer.DueAt(), due + 4000);
  EXPECT_TRUE(timer.TakeDue(due + 4000));
  EXPECT_EQ(*timer.DueAt(), due + 5000);
}

TEST(Timer, StaysSilentWhenDisabledOrWithIntervalZero) {
  TForm form;
  TTimer timer(form);
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.DueAt().has_value());
  // Even the latest possible time yields no tick, so it is the missing due time that silences the
  // timer, not an early clock.
  EXPECT_FALSE(timer.TakeDue(UINT64_MAX));
  timer.SetEnabled(true);
  timer.SetInterval(0);
  EXPECT_FALSE(timer.DueAt().has_value());
  EXPECT_FALSE(timer.TakeDue(UINT64_MAX));
}

TEST(Timer, SwitchingOnStartsAFullInterval) {
  TForm form;
  TTimer timer(form);
  timer.SetEnabled(false);
  // The clock is read before and after switching on. The moment the timer used lies between the
  // two readings, so its due time lies between both plus 1000.
  const std::uint64_t before = ToolkitClockMilliseconds();
  timer.SetEnabled(true);
  EXPECT_GE(*timer.DueAt(), before + 1000);
  EXPECT_LE(*timer.DueAt(), ToolkitClockMilliseconds() + 1000);
}

TEST(Timer, BelongsToItsFormForItsLife) {
  TForm form;
  {
    // The inner block ends the timers before the form, which shows that a timer enters the form's
    // list when made, in order of creation, and leaves it when destroyed.
    TTimer first(form);
    TTimer second(form);
    ASSERT_EQ(form.Timers().size(), 2u);
    EXPECT_EQ(form.Timers()[0], &first);
    int ticks = 0;
    first.OnTimer = [&](TObject& sender) {
      EXPECT_EQ(&sender, &first);
      ++ticks;
    };
    // Raises the event directly, whatever the due time.
    first.DoTimer();
    second.DoTimer();  // no handler: nothing happens
    EXPECT_EQ(ticks, 1);
  }
  EXPECT_TRUE(form.Timers().empty());
}

TEST(Form, CloseAndInvalidateAreRequestsTheLoopReads) {
  TForm form;
  EXPECT_FALSE(form.CloseRequested());
  EXPECT_FALSE(form.TakeInvalidate());
  form.Invalidate();
  // Two requests before a paint merge into one: the first take answers true and clears it, the
  // second answers false.
  form.Invalidate();
  EXPECT_TRUE(form.TakeInvalidate());
  EXPECT_FALSE(form.TakeInvalidate());
  form.Close();
  EXPECT_TRUE(form.CloseRequested());
}

TEST(Form, RaisesEachEventWithItselfAsSenderAndToleratesMissingHandlers) {
  TForm form;
  // No handler is set yet; these calls must simply return.
  form.DoCreate();
  form.DoKeyDown(4, {});
  form.DoMouseMove({}, 1, 2);

  std::vector<std::string> seen;
  // The sender's address is compared, so a wrong sender would show up as "?" in the list.
  form.OnCreate = [&](TObject& s) { seen.push_back(&s == &form ? "create" : "?"); };
  form.OnDestroy = [&](TObject&) { seen.push_back("destroy"); };
  form.OnPaint = [&](TObject&) { seen.push_back("paint"); };
  form.OnKeyDown = [&](TObject&, std::uint16_t& key, TShiftState shift) {
    seen.push_back("key " + std::to_string(key) +
                   (shift.Contains(TShiftFlag::Ctrl) ? " ctrl" : ""));
  };
  form.OnMouseDown = [&](TObject&, TMouseButton button, TShiftState, std::int32_t x,
                         std::int32_t y) {
    seen.push_back("down " + std::to_string(static_cast<int>(button)) + " " + std::to_string(x) +
                   "," + std::to_string(y));
  };
  form.OnMouseMove = [&](TObject&, TShiftState, std::int32_t x, std::int32_t y) {
    seen.push_back("move " + std::to_string(x) + "," + std::to_string(y));
  };
  form.DoCreate();
  form.DoPaint();
  form.DoKeyDown(41, TShiftState().Include(TShiftFlag::Ctrl));
  form.DoMouseDown(TMouseButton::Right, {}, 3, 4);
  // A negative position must reach the handler unchanged.
  form.DoMouseMove({}, -1, 7);
  form.DoDestroy();
  EXPECT_EQ(seen, (std::vector<std::string>{"create", "paint", "key 41 ctrl", "down 1 3,4",
                                            "move -1,7", "destroy"}));
}

TEST(Form, ItsSurfaceOutsideAPaintShowsNothing) {
  TForm form;
  // The form's size and its surface's size are separate: the form reports 800 by 600 while the
  // surface stays 0 by 0, as no paint is under way.
  form.SetSize(800, 600);
  EXPECT_EQ(form.Width(), 800);
  EXPECT_EQ(form.Height(), 600);
  EXPECT_EQ(form.Surface().Width(), 0);
  EXPECT_EQ(form.Surface().Height(), 0);
}

}  // namespace
}  // namespace ssaver
