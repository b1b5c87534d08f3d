#include "app/forms/message_box_placement.h"

#include <algorithm>

namespace velmor::forms {

TBoxOrigin CentreOverMainWindow(int mainLeft, int mainTop, int mainWidth, int mainHeight, int boxWidth,
                                int boxHeight) {
  // C++ integer division truncates toward zero, which is the rounding wanted here.
  return {std::max(0, mainLeft + (mainWidth - boxWidth) / 2), std::max(0, mainTop + (mainHeight - boxHeight) / 2)};
}

}  // namespace velmor::forms
