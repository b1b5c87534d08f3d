#pragma once
// Where a message box goes so that it sits centred over the main window.
namespace velmor::forms {

struct TBoxOrigin {
  int Left = 0;
  int Top = 0;
  bool operator==(const TBoxOrigin&) const = default;
};

// left = main left + (main width - box width) / 2 and top likewise, both divisions rounding
// toward zero; a negative result becomes 0, so a box larger than the window lands at the
// screen's edge instead of off it.
TBoxOrigin CentreOverMainWindow(int mainLeft, int mainTop, int mainWidth, int mainHeight, int boxWidth,
                                int boxHeight);

}  // namespace velmor::forms
