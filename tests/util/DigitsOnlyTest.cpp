// Digits-only edits refuse other characters whether typed or pasted.
#include "tests/util/KeyScript.h"
#include "util/DigitsOnly.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>

// Each case sets the clipboard, builds a fresh filtered edit, types the script and compares the
// whole text.
TEST(DigitsOnly, TypedAndPastedTextKeepsOnlyTheAllowedCharacters) {
    struct Case {
        int maxLength;
        const char* alsoAllowed;
        const char* clipboard;
        const char* script;  // see KeyScript.h
        const char* expected;
    };
    // For example, "1a2-3" with a maximum of 3 drops "a" and "-" and gives "123".
    // "12{HOME}{PASTE}" with "4 5" on the clipboard inserts the filtered "45" before "12", giving
    // "4512".
    const Case cases[] = {
        {3, "", "", "1a2-3", "123"},
        {3, "", "", "1234", "123"},  // the maximum length holds
        {3, "", "", "12{BS}{HOME}{DEL}9", "9"},
        {2, ".", "", "a.1b", ".1"},  // a branch code takes "." too
        {3, "", "", " +.", ""},
        {3, "", "a1b2c3d4", "{PASTE}", "123"},  // filtered before the length is applied
        {5, "", "x", "12{PASTE}", "12"},
        {5, "", "4 5", "12{HOME}{PASTE}", "4512"},
        {0, "", "2024-03-05", "{PASTE}", "20240305"},  // no maximum given
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " clipboard " + c.clipboard);
        // Set before typing because the {PASTE} key reads the clipboard while the script runs.
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
        QLineEdit edit;
        util::AcceptDigitsOnly(&edit, c.maxLength, QString::fromLatin1(c.alsoAllowed));
        utiltest::TypeScript(&edit, QString::fromLatin1(c.script));
        EXPECT_EQ(edit.text().toStdString(), c.expected);
    }
}

TEST(DigitsOnly, ARefusedKeyLeavesTheTextAlone) {
    QLineEdit edit;
    util::AcceptDigitsOnly(&edit, 3);
    utiltest::TypeScript(&edit, "12");
    // The spy is attached after "12", so it counts only the refused keys and Home.
    QSignalSpy changed(&edit, &QLineEdit::textChanged);
    utiltest::TypeScript(&edit, "x{HOME}y");
    EXPECT_EQ(changed.count(), 0);
    utiltest::TypeScript(&edit, "3");
    // The "3" lands in front, so Home still moved the cursor even though "x" and "y" were refused.
    EXPECT_EQ(edit.text().toStdString(), "312");
}
