// The masked edit keeps every position of its mask in text(): typed digits, blanks where
// nothing was typed, and the literals.
#include "tests/util/KeyScript.h"
#include "util/MaskEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

using util::MaskedEdit;

namespace {

// A shown, active window holding one masked edit that has just been entered from the keyboard
// (so its text is selected, as for a user tabbing in).
struct Window {
    QWidget window;
    MaskedEdit* edit;

    explicit Window(const char* mask, const QString& initial = {}) {
        edit = new MaskedEdit(QString::fromLatin1(mask));
        (new QVBoxLayout(&window))->addWidget(edit);
        if (!initial.isNull()) edit->setText(initial);
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        edit->setFocus(Qt::TabFocusReason);
    }
};

struct TypingCase {
    const char* mask;
    const char* initial;  // set by code before typing, or nullptr
    const char* script;   // see KeyScript.h
    const char* expected;
};

}  // namespace

TEST(MaskedEdit, TypingFillsDigitPositionsAndEditingBlanksThem) {
    const char* date = MaskedEdit::kDateMask;
    const char* time = MaskedEdit::kTimeMask;
    const TypingCase cases[] = {
        {date, nullptr, "", "  /  /    "},
        {date, nullptr, "05", "05/  /    "},
        {date, nullptr, "05032024", "05/03/2024"},
        {date, nullptr, "050320249", "05/03/2024"},  // nothing past the last position
        {date, nullptr, "0a5b/0-3 ", "05/03/    "},  // only digits count, literals typed too
        // Backspace blanks the digit before the cursor; the literal stays.
        {date, nullptr, "0503{BS}", "05/0 /    "},
        {date, nullptr, "05{BS}", "0 /  /    "},  // the cursor sat after the "/"
        {date, nullptr, "05032024{BS}{BS}{BS}", "05/03/2   "},
        {date, nullptr, "{BS}{DEL}", "  /  /    "},
        // Typing overwrites, it never shifts; Delete blanks in place.
        {date, nullptr, "05032024{HOME}7", "75/03/2024"},
        {date, nullptr, "05032024{HOME}{DEL}", " 5/03/2024"},
        {date, nullptr, "0503{LEFT}{LEFT}{LEFT}9", "05/93/    "},
        {date, nullptr, "05032024{HOME}{DEL}{DEL}{DEL}", "  / 3/2024"},
        // Entering selects everything, so a digit starts over; a letter changes nothing.
        {date, "05/03/2024", "1", "1 /  /    "},
        {date, "05/03/2024", "x", "05/03/2024"},
        {date, "05/03/2024", "{BS}", "  /  /    "},
        {date, "05/03/2024", "{END}{BS}{BS}{BS}{BS}{BS}", "05/0 /    "},
        // Qt's own editing keys cannot break the shape.
        {date, "05/03/2024", "{CUT}", "  /  /    "},
        {date, "05/03/2024", "{END}{WORDBS}", "05/03/    "},
        {date, nullptr, "0503{UNDO}{UNDO}{UNDO}", nullptr},
        {time, nullptr, "", "  :  "},
        {time, nullptr, "0130", "01:30"},
        {time, nullptr, "013", "01:3 "},
        {time, nullptr, "1{BS}", "  :  "},
        {time, "12:45", "{END}{BS}{BS}{BS}9", "19:  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " " + (c.initial ? c.initial : "") + " " + c.script);
        Window w(c.mask, c.initial ? QString::fromLatin1(c.initial) : QString());
        utiltest::TypeScript(w.edit, QString::fromLatin1(c.script));
        const QString text = w.edit->text();
        if (c.expected) {
            EXPECT_EQ(text.toStdString(), c.expected);
        } else {  // the exact result is Qt's; it must still fit the mask
            EXPECT_EQ(text.toStdString(), w.edit->Mask().Fit(text).toStdString());
            EXPECT_EQ(text.size(), w.edit->Mask().Size());
        }
    }
}

TEST(MaskedEdit, TextsSetByCodeAreFittedToTheMask) {
    struct Case {
        const char* mask;
        const char* set;
        const char* expected;
    };
    const Case cases[] = {
        {MaskedEdit::kDateMask, "05/03/2024", "05/03/2024"},
        {MaskedEdit::kDateMask, "05/  /    ", "05/  /    "},
        {MaskedEdit::kDateMask, "  /  /    ", "  /  /    "},
        {MaskedEdit::kDateMask, "", "  /  /    "},
        {MaskedEdit::kDateMask, "05032024", "05/03/2024"},
        {MaskedEdit::kDateMask, "5/3/2024", "5 /3 /2024"},
        {MaskedEdit::kDateMask, "05/03/24", "05/03/24  "},
        {MaskedEdit::kDateMask, "05/03/20245", "05/03/2024"},
        {MaskedEdit::kDateMask, "ab/cd/efgh", "  /  /    "},
        {MaskedEdit::kTimeMask, "0130", "01:30"},
        {MaskedEdit::kTimeMask, "01:30", "01:30"},
        {MaskedEdit::kTimeMask, " 1:3 ", " 1:3 "},
        {"999-99\\9", "12345", "123-459"},  // an escaped literal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " [" + c.set + "]");
        MaskedEdit edit{QString::fromLatin1(c.mask)};
        QLineEdit& base = edit;  // fitting does not depend on the static type
        base.setText(QString::fromLatin1(c.set));
        EXPECT_EQ(edit.text().toStdString(), c.expected);
        EXPECT_EQ(edit.Mask().Fit(QString::fromLatin1(c.set)).toStdString(), c.expected);
    }
}

TEST(MaskedEdit, ClearGivesTheBlankTextAndBlankIsTold) {
    MaskedEdit edit{QString::fromLatin1(MaskedEdit::kDateMask)};
    EXPECT_TRUE(edit.IsBlank());
    edit.setText("05/03/2024");
    EXPECT_FALSE(edit.IsBlank());
    edit.clear();
    EXPECT_EQ(edit.text().toStdString(), "  /  /    ");
    EXPECT_TRUE(edit.IsBlank());
}

TEST(MaskedEdit, PasteTypesTheClipboardDigitsFromTheCursor) {
    struct Case {
        const char* clipboard;
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"12/11/2023", "{PASTE}", "12/11/2023"},
        {"1a2", "{PASTE}", "12/  /    "},
        {"0799", "05{PASTE}", "05/07/99  "},
        {"abc", "05{PASTE}", "05/  /    "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.clipboard) + " " + c.script);
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
        Window w(MaskedEdit::kDateMask);
        utiltest::TypeScript(w.edit, QString::fromLatin1(c.script));
        EXPECT_EQ(w.edit->text().toStdString(), c.expected);
    }
}

TEST(MaskedEdit, TypingReportsAnEditOnlyWhenTheTextChanges) {
    Window w(MaskedEdit::kDateMask);
    QSignalSpy changed(w.edit, &QLineEdit::textChanged);
    QSignalSpy edited(w.edit, &QLineEdit::textEdited);
    utiltest::TypeScript(w.edit, "x{BS}");  // nothing to change
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(w.edit->isModified());
    utiltest::TypeScript(w.edit, "5");
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.last().at(0).toString().toStdString(), "5 /  /    ");
    EXPECT_TRUE(w.edit->isModified());
}

TEST(MaskedEdit, AClickKeepsItsCursorWhileOtherEntriesSelectAll) {
    struct Case {
        Qt::FocusReason reason;
        const char* expected;
    };
    const Case cases[] = {
        {Qt::MouseFocusReason, "05/03/2024"},  // the cursor is where setText left it: the end
        {Qt::TabFocusReason, "9 /  /    "},
        {Qt::OtherFocusReason, "9 /  /    "},
        {Qt::ActiveWindowFocusReason, "9 /  /    "},  // first display, cursor at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reason));
        QWidget window;
        auto* other = new QLineEdit;
        auto* edit = new MaskedEdit(QString::fromLatin1(MaskedEdit::kDateMask));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(edit);
        edit->setText("05/03/2024");
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        other->setFocus();
        edit->setFocus(c.reason);
        QTest::keyClick(edit, '9');
        EXPECT_EQ(edit->text().toStdString(), c.expected);
    }
}

TEST(MaskedEdit, AClickPastTheTypedDigitsTypesFromTheFirstBlank) {
    struct Case {
        const char* initial;
        int clickAt;  // cursor position the click lands on; -1: the far right of the edit
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {"  :  ", -1, "0130", "01:30"},  // an empty field clicked anywhere
        {"01:  ", -1, "30", "01:30"},
        {"0 :30", 1, "1", "01:30"},      // inside the typed part the click is kept
        {"01:30", 0, "2", "21:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initial);
        Window w(MaskedEdit::kTimeMask, QString::fromLatin1(c.initial));
        const int y = w.edit->height() / 2;
        int x = w.edit->width() - 4;
        if (c.clickAt >= 0)
            for (x = 0; x < w.edit->width() && w.edit->cursorPositionAt(QPoint(x, y)) != c.clickAt; ++x) {
            }
        QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(x, y));
        QTest::keyClicks(w.edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(w.edit->text().toStdString(), c.expected);
    }
}
