// Exit handlers learn whether their field was left with Enter; only that leave validates.
#include "tests/util/KeyScript.h"
#include "util/FieldExit.h"
#include "util/KeyPreview.h"
#include "util/MaskEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// A form with key preview and three fields whose exits are recorded as "name:Enter" or
// "name:other".
struct Form {
    // The layout makes the window the parent of the three fields, so they are deleted with the
    // Form.
    QWidget window;
    QLineEdit* first;
    util::MaskedEdit* date;
    QLineEdit* last;
    // The exits, in the order they happened.
    std::vector<std::string> exits;
    // Runs only when the date field is left, after its exit has been pushed, so exits already
    // holds it.
    std::function<void(bool)> afterDateExit;  // runs after the date's exit is recorded

    // Pass false to build the form without key preview.
    explicit Form(bool keyPreview = true) {
        auto* layout = new QVBoxLayout(&window);
        first = new QLineEdit;
        date = new util::MaskedEdit(util::MaskedEdit::kDateMask);
        last = new QLineEdit;
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(date),
                           static_cast<QWidget*>(last)})
            layout->addWidget(w);
        Watch(first, "first");
        Watch(date, "date");
        Watch(last, "last");
        if (keyPreview) util::KeyPreview::Install(&window);
        window.show();
        window.activateWindow();
        // Focus and key events only reach the fields of an active window, so the check below
        // guards every test that uses the form.
        QApplication::processEvents();
        EXPECT_TRUE(window.isActiveWindow());
    }

    void Watch(QWidget* field, std::string name) {
        // The lambda captures this. A Form holds a QWidget by value, so it cannot be copied or
        // moved, and the pointer stays valid.
        util::OnExit(field, [this, name](bool withEnter) {
            exits.push_back(name + (withEnter ? ":Enter" : ":other"));
            if (name == "date" && afterDateExit) afterDateExit(withEnter);
        });
    }
};

}  // namespace

TEST(OnExit, TellsWhetherTheFieldWasLeftWithEnter) {
    struct Case {
        const char* how;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"Return", {"date:Enter"}},
        {"keypad Enter", {"date:Enter"}},
        {"Tab", {"date:other"}},
        {"Shift+Tab", {"date:other"}},
        {"click", {"date:other"}},
        {"code", {"date:other"}},
        // Once released, Enter no longer counts: neither field is left with it by a click.
        {"Return, click back, click away", {"date:Enter", "last:other", "date:other"}},
        {"typing", {}},                       // staying in the field is no exit
    };
    // Each case gets a fresh form. Exits are cleared after the date is focused, so entering it is
    // not counted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Form form;
        form.date->setFocus(Qt::TabFocusReason);
        form.exits.clear();
        const std::string how = c.how;
        if (how == "Return") QTest::keyClick(form.date, Qt::Key_Return);
        if (how == "keypad Enter") QTest::keyClick(form.date, Qt::Key_Enter, Qt::KeypadModifier);
        if (how == "Tab") QTest::keyClick(form.date, Qt::Key_Tab);
        if (how == "Shift+Tab") QTest::keyClick(form.date, Qt::Key_Tab, Qt::ShiftModifier);
        if (how == "click") QTest::mouseClick(form.last, Qt::LeftButton);
        if (how == "code") form.first->setFocus();
        // Return leaves date with Enter ("date:Enter") and moves to last. Clicking date leaves
        // last ("last:other"). Clicking first leaves date ("date:other").
        if (how == "Return, click back, click away") {
            QTest::keyClick(form.date, Qt::Key_Return);
            QTest::mouseClick(form.date, Qt::LeftButton);
            QTest::mouseClick(form.first, Qt::LeftButton);
        }
        // Typing, Backspace and Left all stay inside date, so no exit is recorded.
        if (how == "typing") utiltest::TypeScript(form.date, "0503{BS}{LEFT}");
        EXPECT_EQ(form.exits, c.expected);
        // Zero means no key is held, after every way of leaving.
        EXPECT_EQ(util::LastKey(form.date), 0);  // every key above was released
    }
}

TEST(OnExit, TheLastKeyHeldDuringTheExitIsTheOneReported) {
    Form form;
    form.first->setFocus();
    std::optional<int> seen;
    // A second handler on the first field reads LastKey while the exit is running.
    util::OnExit(form.first, [&](bool) { seen = util::LastKey(form.first); });
    QTest::keyClick(form.first, Qt::Key_Return);
    EXPECT_EQ(seen, Qt::Key_Return);
    // With key preview, Return moves the focus on to the next field.
    EXPECT_EQ(form.date->hasFocus(), true);
}

TEST(OnExit, ARefusingHandlerKeepsTheFocusAndTheNextFieldIsNotLeft) {
    Form form;
    // The date refuses the first leave with Enter, as a check showing a message would.
    bool refused = false;
    // Takes the focus back only on the first leave with Enter; later leaves go through.
    form.afterDateExit = [&](bool withEnter) {
        if (withEnter && !refused) {
            refused = true;
            form.date->setFocus(Qt::OtherFocusReason);
        }
    };
    form.date->setFocus(Qt::TabFocusReason);
    form.exits.clear();
    QTest::keyClick(form.date, Qt::Key_Return);
    EXPECT_TRUE(form.date->hasFocus());
    // The focus never settled in last, so leaving last is not recorded.
    EXPECT_EQ(form.exits, std::vector<std::string>{"date:Enter"});  // "last" never entered

    QTest::keyClick(form.date, Qt::Key_Return);
    EXPECT_TRUE(form.last->hasFocus());
    EXPECT_EQ(form.exits, (std::vector<std::string>{"date:Enter", "date:Enter"}));
}

TEST(OnExit, AnotherWindowTakingTheFocusIsNoExit) {
    Form form;
    form.date->setFocus(Qt::TabFocusReason);
    form.exits.clear();
    {
        // The dialog is destroyed at the end of this block, before the form is activated again.
        QWidget dialog;
        auto* field = new QLineEdit(&dialog);
        dialog.show();
        dialog.activateWindow();
        QApplication::processEvents();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        // A Return typed in the other window's field is no leave of date.
        EXPECT_TRUE(form.exits.empty());
    }
    // Activating the form again gives the focus back to date, so the Tab below is an ordinary
    // leave.
    form.window.activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(form.date->hasFocus());
    QTest::keyClick(form.date, Qt::Key_Tab);
    EXPECT_EQ(form.exits, std::vector<std::string>{"date:other"});
}

TEST(OnExit, WithoutKeyPreviewNoLeaveCountsAsEnter) {
    Form form(/*keyPreview=*/false);
    form.date->setFocus(Qt::TabFocusReason);
    form.exits.clear();
    // Without key preview, Return does not move the focus, so only the Tab exit is recorded, and
    // not as Enter.
    QTest::keyClick(form.date, Qt::Key_Return);  // Enter does not move on by itself
    QTest::keyClick(form.date, Qt::Key_Tab);
    EXPECT_EQ(form.exits, std::vector<std::string>{"date:other"});
}
