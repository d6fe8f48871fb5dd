#pragma once
// A line edit with a fixed-width digit mask (dates, times). Its text always holds every
// position of the mask: the typed digits, blanks where nothing was typed, and the literals,
// so an empty date reads "  /  /    " and a half-typed one "05/  /    ".
#include <QLineEdit>
#include <QString>

#include <vector>

namespace util {

// A mask pattern: '9' is a digit position, '\' makes the next character a literal, any other
// character is a literal. "99/99/9999" is a date, "99:99" a time.
class DigitMask {
public:
    explicit DigitMask(const QString& pattern);

    int Size() const { return static_cast<int>(digit_.size()); }
    bool IsDigit(int index) const;
    // The text with nothing typed: "  /  /    " for a date.
    const QString& Blank() const { return blank_; }

    // Fits any text to the mask. The characters fill the positions left to right: a literal
    // of the text is taken where the mask has the same literal; a digit or blank fills a digit
    // position; any other character leaves a blank there. A literal met early ends a short
    // field with blanks ("5/3/2024" gives "5 /3 /2024"), and a text without literals fills
    // the digit positions in order ("0130" gives "01:30"). Extra characters are dropped.
    QString Fit(const QString& text) const;

    // The first digit position at or after `from`, or -1.
    int DigitAtOrAfter(int from) const;
    // The last digit position before `before`, or -1.
    int DigitBefore(int before) const;

private:
    std::vector<bool> digit_;
    QString blank_;
};

// Editing overwrites and never shifts: a digit fills the first digit position at or after the
// cursor (literals are skipped) and the cursor moves on to the next digit position; Backspace
// blanks the digit position before the cursor and moves onto it; Delete blanks the one at or
// after the cursor and moves past it; either blanks a selection instead, and typing over a selection blanks it
// first. Other characters are ignored; Ctrl+V types the digits of the clipboard. Texts set by
// code (setText, clear, undo, a context-menu paste over a selection) are fitted to the mask.
// Entering the edit other than by a click selects the whole text, so typing starts over; a
// click past the typed part puts the cursor on the first blank position, where typing goes on.
class MaskedEdit : public QLineEdit {
public:
    static constexpr const char* kDateMask = "99/99/9999";
    static constexpr const char* kTimeMask = "99:99";

    explicit MaskedEdit(const QString& pattern, QWidget* parent = nullptr);

    const DigitMask& Mask() const { return mask_; }
    // True when nothing is typed: the text is the mask's blank text.
    bool IsBlank() const { return text() == mask_.Blank(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void TypeText(const QString& typed);
    void Backspace();
    void Delete();
    void BlankSelection();
    void Replace(int start, const QString& segment);

    DigitMask mask_;
};

}  // namespace util
