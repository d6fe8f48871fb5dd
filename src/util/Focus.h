#pragma once
// The focus target handed to TMessageUtil: after the message the control gets the focus,
// provided it still exists and can take it. A control on a tab page that is not shown brings
// its page (and the pages around it) to the front first.
#include "data/uMessageUtil.h"

class QWidget;

namespace util {

FocusTarget FocusOn(QWidget* control);

// Makes every tab page and stacked page that holds the control the current one; false when
// the control is disabled (nothing changes then).
bool BringToFront(QWidget* control);

}  // namespace util
