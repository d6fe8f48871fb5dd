#pragma once
// Tabs with less room beside their captions, so that more of them fit a window's width.
#include <QProxyStyle>

namespace util {

class CompactTabStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
};

}  // namespace util
