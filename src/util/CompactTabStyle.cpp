/*
 * Narrows the horizontal padding of tabs and leaves every other style metric to the wrapped style.
 */
#include "util/CompactTabStyle.h"

namespace util {

int CompactTabStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    // 12 pixels of horizontal space in each tab; every other metric comes from the base style.
    if (metric == PM_TabBarTabHSpace) return 12;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

}  // namespace util
