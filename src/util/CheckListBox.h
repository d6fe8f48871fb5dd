#pragma once
// A check list whose items run down the first column, then the next, as many columns as
// asked, with a horizontal scroll bar when they do not fit.
#include <QListWidget>
#include <string>

namespace util {

class CheckListBox : public QListWidget {
public:
    CheckListBox(const char* name, int columns, int itemHeight, QWidget* parent);

    QListWidgetItem* AddCheck(const std::string& text, bool ticked);
    void Reset();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateGrid();

    int columns_;
    int itemHeight_;
    int widestText_ = 0;
};

}  // namespace util
