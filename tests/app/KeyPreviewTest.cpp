// The shared keyboard rules (Enter moves on, Esc runs the form's action) and the focus
// target given to message boxes.
#include "tests/app/WindowTestUtil.h"
#include "util/Focus.h"
#include "util/KeyPreview.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

using apptest::FocusName;
using apptest::ShowActive;

namespace {

// A form with controls Enter must skip (hidden, disabled, label) between those it visits.
struct Form {
    // The layout is parented to window and adds each control to it, so window owns every control
    // and the raw pointers below stay valid for the Form's lifetime.
    QWidget window;
    QLineEdit* first;
    QCheckBox* check;
    QPushButton* button;
    QPlainTextEdit* memo;
    QLineEdit* last;
    // Counts button clicks; the Enter cases expect it to rise only when Return is pressed while
    // the button itself has focus.
    int clicks = 0;

    Form() {
        window.setObjectName("Form");
        auto* layout = new QVBoxLayout(&window);
        // Gives each control a name so the cases can find it with findChild and compare FocusName
        // against it; it returns the widget so one line can both add and configure it.
        auto add = [&](QWidget* w, const char* name) {
            w->setObjectName(name);
            layout->addWidget(w);
            return w;
        };
        first = static_cast<QLineEdit*>(add(new QLineEdit, "first"));
        // The hidden line edit, the disabled one and the label are placed between first and check,
        // which is why Enter from first is expected to land on check.
        add(new QLineEdit, "hidden")->setVisible(false);
        add(new QLineEdit, "disabled")->setEnabled(false);
        add(new QLabel("rótulo"), "label");
        check = static_cast<QCheckBox*>(add(new QCheckBox("marca"), "check"));
        button = static_cast<QPushButton*>(add(new QPushButton("botão"), "button"));
        memo = static_cast<QPlainTextEdit*>(add(new QPlainTextEdit, "memo"));
        // The property is what lets the memo keep Return for itself; ControlThatKeepsEnterGetsIt
        // checks this by typing a newline into it.
        memo->setProperty(util::KeyPreview::kKeepsEnterProperty, true);
        last = static_cast<QLineEdit*>(add(new QLineEdit, "last"));
        // Form holds a QWidget and so can be neither copied nor moved, which keeps the captured
        // this pointing at the same clicks counter.
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    }
};

// Sends the key to whatever holds focus, or to the window when nothing does, so the key takes the
// path a real keystroke would.
void PressOnFocused(QWidget& window, Qt::Key key,
                    Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QTest::keyClick(target, key, mods);
}

}  // namespace

TEST(KeyPreview, EnterWalksTheTabOrderAndClicksButtons) {
    struct Case {
        const char* start;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* expectedFocus;
        int expectedClicks;
    };
    const Case cases[] = {
        {"first", Qt::Key_Return, Qt::NoModifier, "check", 0},  // skips hidden, disabled, label
        {"first", Qt::Key_Enter, Qt::KeypadModifier, "check", 0},
        {"check", Qt::Key_Return, Qt::NoModifier, "button", 0},  // not toggled
        {"button", Qt::Key_Return, Qt::NoModifier, "button", 1},
        {"last", Qt::Key_Return, Qt::NoModifier, "first", 0},  // wraps around
        {"first", Qt::Key_Return, Qt::ShiftModifier, "first", 0},  // a modified Enter is the control's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " -> " + c.expectedFocus);
        // A fresh Form for each case keeps focus, click counts and the check state from carrying
        // over between cases.
        Form form;
        util::KeyPreview::Install(&form.window);
        ASSERT_NO_FATAL_FAILURE(ShowActive(form.window));
        // findChild returns null for an unknown name, so each start name must match one given in
        // the Form constructor.
        form.window.findChild<QWidget*>(c.start)->setFocus();

        PressOnFocused(form.window, c.key, c.mods);

        EXPECT_EQ(FocusName(form.window), c.expectedFocus);
        EXPECT_EQ(form.clicks, c.expectedClicks);
        // Enter on the check box must move on without toggling it, so the box stays unchecked in
        // every case.
        EXPECT_FALSE(form.check->isChecked());
    }
}

// Typing a, Return and then b must give "a\nb" with focus still on the memo, because the
// kept-Enter property makes KeyPreview leave Return to the control.
TEST(KeyPreview, ControlThatKeepsEnterGetsIt) {
    Form form;
    util::KeyPreview::Install(&form.window);
    ASSERT_NO_FATAL_FAILURE(ShowActive(form.window));
    form.memo->setFocus();
    QTest::keyClicks(form.memo, "a");
    QTest::keyClick(form.memo, Qt::Key_Return);
    QTest::keyClicks(form.memo, "b");
    EXPECT_EQ(FocusName(form.window), "memo");
    EXPECT_EQ(form.memo->toPlainText(), "a\nb");
}

// Each pass uses a new dialog. With an action, Esc runs it once and the dialog stays shown; with
// none, QDialog's own Esc handling rejects it and hides it.
TEST(KeyPreview, EscRunsTheFormActionOrIsLeftToTheWindow) {
    for (const bool withAction : {true, false}) {
        SCOPED_TRACE(withAction ? "with action" : "without action");
        QDialog dialog;
        auto* edit = new QLineEdit(&dialog);
        int escapes = 0;
        // A default-constructed Action is how a form with no Esc action is installed.
        util::KeyPreview::Install(&dialog, withAction ? util::KeyPreview::Action([&] { ++escapes; })
                                                      : util::KeyPreview::Action());
        ASSERT_NO_FATAL_FAILURE(ShowActive(dialog));
        edit->setFocus();

        QTest::keyClick(edit, Qt::Key_Escape);

        EXPECT_EQ(escapes, withAction ? 1 : 0);
        // Without an action the dialog's own Esc (reject) still works.
        EXPECT_EQ(dialog.isVisible(), withAction);
    }
}

TEST(KeyPreview, KeysOutsideTheFormAreNotTouched) {
    // The form is an MDI child: Enter cycles inside it, never into the frame's controls, and
    // the frame's own edit keeps its Enter.
    QMainWindow frame;
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* frameEdit = new QLineEdit;
    frameEdit->setObjectName("frameEdit");
    auto* mdi = new QMdiArea;
    layout->addWidget(frameEdit);
    layout->addWidget(mdi);
    frame.setCentralWidget(central);

    auto* child = new QWidget;
    child->setObjectName("child");
    auto* childLayout = new QVBoxLayout(child);
    auto* a = new QLineEdit;
    a->setObjectName("a");
    auto* b = new QLineEdit;
    b->setObjectName("b");
    childLayout->addWidget(a);
    childLayout->addWidget(b);
    int escapes = 0;
    // Only the MDI child gets KeyPreview; the frame and its edit have none.
    util::KeyPreview::Install(child, [&] { ++escapes; });
    mdi->addSubWindow(child)->show();
    ASSERT_NO_FATAL_FAILURE(ShowActive(frame));

    b->setFocus();
    // b is the last control in the child, so Return wraps focus to a instead of moving it out to
    // the frame's edit.
    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_EQ(FocusName(frame), "a");

    int returns = 0;
    QObject::connect(frameEdit, &QLineEdit::returnPressed, [&] { ++returns; });
    frameEdit->setFocus();
    QTest::keyClick(frameEdit, Qt::Key_Return);
    QTest::keyClick(frameEdit, Qt::Key_Escape);
    EXPECT_EQ(FocusName(frame), "frameEdit");
    // returnPressed firing once shows Return reached the frame's edit untouched, and escapes
    // staying 0 shows Esc outside the child did not run the child's action.
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(escapes, 0);
}

TEST(FocusOn, FocusesOnlyAControlThatCanTakeIt) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit;
    auto* enabled = new QLineEdit;
    auto* disabled = new QLineEdit;
    auto* hidden = new QLineEdit;
    for (QLineEdit* e : {other, enabled, disabled, hidden}) layout->addWidget(e);
    disabled->setEnabled(false);
    hidden->setVisible(false);
    ASSERT_NO_FATAL_FAILURE(ShowActive(window));

    struct Case {
        QWidget* target;
        QWidget* expectedFocus;
    };
    for (const Case c : {Case{enabled, enabled}, Case{disabled, other}, Case{hidden, other}}) {
        other->setFocus();
        // FocusOn returns a callable meant to run later, for example when a message closes; here
        // it is called at once.
        util::FocusOn(c.target)();
        EXPECT_EQ(window.focusWidget(), c.expectedFocus);
    }

    // A control deleted before the message closes is simply skipped.
    auto* gone = new QLineEdit(&window);
    FocusTarget focusGone = util::FocusOn(gone);
    delete gone;
    other->setFocus();
    focusGone();
    // Calling the callable after its target was deleted leaves focus where it was.
    EXPECT_EQ(window.focusWidget(), other);
    // A null target gives an empty FocusTarget, which tests false.
    EXPECT_FALSE(util::FocusOn(nullptr));
}
