#pragma once
// A lookup combo that reports when its list closes and the key that closed it (the list is
// a window of its own, out of reach of the form's key preview).
#include <QComboBox>
#include <functional>

namespace util {

class LookupCombo : public QComboBox {
public:
    explicit LookupCombo(std::function<void(int closingKey)> onCloseUp);

    void showPopup() override;
    void hidePopup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(int)> onCloseUp_;
    int closingKey_ = 0;
    bool watching_ = false;
};

}  // namespace util
