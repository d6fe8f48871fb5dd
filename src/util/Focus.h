#pragma once
// The focus target handed to TMessageUtil: after the message the control gets the focus,
// provided it still exists and can take it.
#include "data/uMessageUtil.h"

class QWidget;

namespace util {

FocusTarget FocusOn(QWidget* control);

}  // namespace util
